// Formatting a selection without choosing a tag: CSS declarations on the
// selected text, its letter case, and clearing its inline formatting.
#include <unicode/uchar.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "css/style_set.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using F = THtTextRunFlag;

// ClearSelectionFormatting dissolves these tags and keeps their children. A tag outside the list,
// such as a or div, stays in the tree.
bool IsFormattingTag(const THtNode* N) {
  return TagIn(N, {u"b", u"i", u"u", u"s", u"span", u"font", u"small", u"ins", u"del", u"strike",
                   u"em", u"sub", u"sup"});
}

// The tag that stops standing for a property once the property is taken off
// becomes a span; sub and sup always do.
void RetagForRemoved(TElement* X, const TCSSStyleSet& Set) {
  if (X->IsText()) return;
  bool span = TagIn(X, {u"sub", u"sup"});
  // One matching property is enough: an i becomes a span when font-style is in the set, but stays
  // an i when only color is.
  for (int32_t i = 0; i < Set.Count() && !span; ++i) {
    const String& n = Set[i].Name;
    span = (X->Tag() == u"i" && n == u"font-style") || (X->Tag() == u"b" && n == u"font-weight") ||
           (TagIn(X, {u"u", u"s"}) && n == u"text-decoration");
  }
  if (span) {
    X->SetTag(u"span");
    X->StyleChanged(true);
  }
}

// Takes the set's properties off before new values are applied, so that an older value further in
// does not win over the new one.
void ClearSet(TElement* X, const TCSSStyleSet& Set, bool Recursive) {
  for (int32_t i = 0; i < Set.Count(); ++i)
    Recursive ? X->ClearCSSRecursive(Set[i].Name, true) : X->ClearCSS(Set[i].Name, true);
}

// One code point's case, kept when the mapping would change the UTF-16 length
// (run lengths and caret indexes must stay as they are).
UChar32 MapCodePoint(UChar32 C, bool Upper) {
  // These functions map one code point to one code point, so "ß" stays "ß" here and does not
  // become "SS".
  const UChar32 m = Upper ? u_toupper(C) : u_tolower(C);
  return U16_LENGTH(m) == U16_LENGTH(C) ? m : C;
}

// Characters [From, To) of S (0-based) converted code point by code point.
void MapCase(String& S, size_t From, size_t To, TTextCaseAction Action) {
  // The clamp lets callers pass npos for "to the end of the text".
  To = std::min(To, S.size());
  for (size_t i = From; i < To;) {
    UChar32 c = S[i];
    size_t n = 1;
    // A surrogate pair is converted as one character, even when To falls between its halves. A
    // lone surrogate is handled as a single unit.
    if (U16_IS_LEAD(S[i]) && i + 1 < S.size() && U16_IS_TRAIL(S[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(S[i], S[i + 1]);
      n = 2;
    }
    UChar32 m = c;
    switch (Action) {
      case TTextCaseAction::tcaUpper:
        m = MapCodePoint(c, true);
        break;
      case TTextCaseAction::tcaLower:
        m = MapCodePoint(c, false);
        break;
      case TTextCaseAction::tcaChangeCase:
        // Characters that are neither upper nor lower case, such as digits, keep their value.
        m = u_isupper(c) ? MapCodePoint(c, false) : u_islower(c) ? MapCodePoint(c, true) : c;
        break;
      default:
        break;
    }
    if (n == 1) {
      S[i] = Char(m);
    } else {
      // MapCodePoint keeps the UTF-16 length, so a pair is always replaced by a pair and the
      // indexes behind it stay valid.
      S[i] = U16_LEAD(m);
      S[i + 1] = U16_TRAIL(m);
    }
    i += n;
  }
}

// The text of a run's element, as changed so far by the word-mode walk.
struct TPendingTexts {
  std::vector<std::pair<TElement*, String>> Items;
  // Copies the content at the first request and returns the same copy afterwards. The reference
  // points into the vector and may be invalid after a call for another element, so it must not be
  // kept across one.
  String& Of(TElement* E) {
    for (auto& p : Items)
      if (p.first == E) return p.second;
    Items.emplace_back(E, String(E->Content()));
    return Items.back().second;
  }
};

// The walk steps over these runs, so a tag that opens or closes inside a word does not count as a
// word boundary.
bool IsMarkerRun(const THtLineBlock* R) {
  return R->Flags.contains(F::trfHidden) || R->Flags.contains(F::trfOutofFlow) ||
         R->Flags.contains(F::trfInlineStart) || R->Flags.contains(F::trfInlineEnd);
}

bool EndsSentence(const THtLineBlock* R, TPendingTexts& Texts) {
  if (!R->E || R->Count <= 0) return false;
  const String& t = Texts.Of(R->E);
  // Start counts from 1: a run with Start 5 and Count 3 covers indexes 4 to 6, and its last is 5 -
  // 1 + 3 - 1 = 6.
  const size_t last = size_t(R->Start - 1 + R->Count - 1);
  return last < t.size() && t[last] == u'.';
}

}  // namespace

// ---------------------------------------------------------------------------------
// SetSelectionCSS

void THtmlEditor::SetSelectionCSS(StringView CSS) {
  THtDocument* d = Doc();
  if (!d) return;
  TDocSelection& sel = d->Selection;
  // Selected table cells are styled as cells; the text walk below is not used for them.
  if (sel.CellMode && !sel.Empty()) {
    SetCellsCSS(CSS);
    SetModified(true);
    Refresh(false);
    viewport()->update();
    UpdateCaret();
    return;
  }
  if (!fCurrent) return;
  // A current element outside the text lines, such as a block, takes the declarations itself,
  // whatever the selection is.
  if (!fCurrent->IsLineElement()) {
    fCurrent->AddCSS(CSS, true, 0);
    return;
  }
  SaveCaret();
  if (sel.Empty()) return;
  sel.SaveSelection();
  TCSSStyleSet Set;
  Set.Parse(CSS);
  if (Set.Count() == 0) return;
  // Double quotes of the declarations would end the attribute value.
  String styleText(CSS);
  std::replace(styleText.begin(), styleText.end(), u'"', u'\'');
  const String attrs = u"style=\"" + styleText + u"\"";
  TElement* realStart = sel.RealStartElement();
  // The ends are read once, before the walk wraps and retags elements. endPos is exclusive, so the
  // last character taken is endPos - 1.
  TElement* realEnd = sel.RealEndElement();
  const int32_t startPos = sel.RealStartPos(), endPos = sel.RealEndPos();
  // Elements taken whole are styled themselves, up to the one that holds the whole
  // selection: what lies around it is not the selection's, nor in the callers' undo state.
  TElement* top = sel.TopElement();
  TElement* Q = realStart;
  while (Q) {
    if (Q->IsText()) static_cast<TTextElement*>(Q)->TextPrepared = false;
    // Climbs to the largest wholly selected ancestor, stopping at top and below the body. For a
    // paragraph selected whole, Q goes from its first text through a b around it to the paragraph.
    while (Q != top && Q->Parent() && Q->Parent() != d->Body() && sel.FullSelected(Q->Parent())) {
      TElement* Par = Q->Parent();
      // Walks from Q through the rest of Par's subtree in document order and removes the old
      // values; elements that are not inline get the new declarations directly.
      for (TElement* X = Q; X && X->HasAsParent(Par); X = X->NextElement()) {
        ClearSet(X, Set, false);
        RetagForRemoved(X, Set);
        if (!X->IsText() && DisplayOf(X) != D::dsInline) X->AddCSS(CSS, true, 0);
      }
      Q = Par;
    }
    TElement* Next = nullptr;
    if (!Q->IsText() && sel.FullSelected(Q)) {
      ClearSet(Q, Set, true);
      RetagForRemoved(Q, Set);
      Q->AddCSSRecursive(CSS, true);
      // The whole subtree has been styled, so the walk goes on behind its last descendant;
      // entering it would wrap its texts a second time.
      Next = LastOf(Q)->NextLineElement();
    } else {
      // The successor is taken before wrapping, which changes the tree around Q.
      Next = Q->NextLineElement();
      if (Q->Index <= realEnd->Index) {
        // Both bounds are inclusive and count from 1. With start 3 and end 6 in one text,
        // characters 3 to 5 are wrapped; a text between the two ends is taken in full.
        const int32_t Start = Q == realStart ? startPos : 1;
        const int32_t End = Q == realEnd ? endPos - 1 : Q->LastChar();
        if (End >= Start) {
          // WrapbyTag gets the name and value of the first declaration only, while the style
          // attribute carries all of them.
          if (IsTextRun(Q))
            WrapbyTag(static_cast<TTextElement*>(Q), u"span", attrs, Set[0].Name, Set[0].Value,
                      Start, End);
          else if (!Q->IsText() && Q->IsLineElement())
            WrapBlock(Q, u"span", attrs);
        }
      }
    }
    if (!Next || Q->Index >= realEnd->Index) break;
    Q = Next;
  }
  SetModified(true);
  Refresh(false);
  // Caret and selection were saved before the tree was changed and are put back only after the
  // refresh.
  RestoreCaret();
  sel.RestoreSelection();
  d->RecalcIndexes();
  viewport()->update();
  UpdateCaret();
}

// ---------------------------------------------------------------------------------
// SetSelectionCase

void THtmlEditor::SetSelectionCase(TTextCaseAction CaseAction) {
  THtDocument* d = Doc();
  if (!d) return;
  TDocSelection& sel = d->Selection;
  // Shrinking can leave nothing selected, so the test for an empty selection comes after it.
  sel.ShrinktoText();
  if (sel.Empty()) return;
  TElement* realStart = sel.RealStartElement();
  TElement* realEnd = sel.RealEndElement();
  const int32_t startPos = sel.RealStartPos(), endPos = sel.RealEndPos();
  // Upper and lower case treat each character alike and need no word boundaries, so they work on
  // the element texts directly and not on the laid-out runs.
  if (CaseAction == TTextCaseAction::tcaLower || CaseAction == TTextCaseAction::tcaUpper) {
    const auto convert = [&](TElement* E, size_t From, size_t To) {
      if (!IsTextRun(E)) return;
      String s(E->Content());
      MapCase(s, From, To, CaseAction);
      // A text that does not change is not written back, which spares preparing it again.
      if (s != E->Content()) static_cast<TTextElement*>(E)->SetAndPrepareContent(s);
    };
    if (realStart == realEnd) {
      // Positions counted from 1 become a half-open range counted from 0: 3 and 6 give [2, 5), the
      // third to fifth characters.
      convert(realStart, size_t(std::max(1, startPos) - 1), size_t(std::max(1, endPos) - 1));
    } else {
      convert(realStart, size_t(std::max(1, startPos) - 1), String::npos);
      TElement* E = realStart->NextLineElement();
      while (E && E != realEnd) {
        convert(E, 0, String::npos);
        E = E->NextVisibleElement();
      }
      // E is null here when the walk ran out of elements before meeting the end; then there is no
      // last part to convert.
      if (E == realEnd) convert(realEnd, 0, size_t(std::max(1, endPos) - 1));
    }
    RelayoutDocument();
    viewport()->update();
    return;
  }
  THtLineBlock* B = realStart->FirstRun();
  THtLineBlock* E = realEnd->LastRun();
  if (!B || !E) return;
  if (realStart->IsText()) {
    while (B && B->E == realStart && B->Start + B->Count < startPos) B = B->Next();
    while (B && B->Flags.contains(F::trfSpace) && B->NextVisible()) B = B->NextVisible();
  }
  if (!B) return;
  if (realEnd->IsText())
    while (E && E->E == realEnd && E->Start > endPos && E != B) E = E->Previous();
  if (!E) return;
  TPendingTexts texts;
  // What stands before the first run decides whether it opens a word or a sentence. Nothing before
  // it counts as both.
  THtLineBlock* R = B->Previous();
  while (R && IsMarkerRun(R)) R = R->Previous();
  bool wordStart = !R || R->Flags.contains(F::trfSpace) || R->Flags.contains(F::trfLineBreak) ||
                   R->Flags.contains(F::trfBlock);
  bool sentenceStart = !R || R->Flags.contains(F::trfLineBreak) || R->Flags.contains(F::trfBlock);
  if (R && R->Flags.contains(F::trfSpace)) {
    // Behind a space the text before it decides: in "One. two" the run before the space ends in a
    // full stop, so "two" opens a sentence; in "One, two" it does not.
    THtLineBlock* R2 = R->Previous();
    while (R2 && (IsMarkerRun(R2) || R2->Flags.contains(F::trfSpace))) R2 = R2->Previous();
    sentenceStart = !R2 || R2->Flags.contains(F::trfLineBreak) || R2->Flags.contains(F::trfBlock) ||
                    EndsSentence(R2, texts);
  }
  // The last run is converted only when the selection takes it whole: a word
  // the selection's end cuts keeps its case.
  const bool lastWhole = E->E != realEnd || !realEnd->IsText() || E->Start + E->Count <= endPos;
  for (THtLineBlock* X = B; X; X = X->Next()) {
    // Never past the selection's end, also when the spaces skipped at its
    // start lead beyond it.
    if ((X == E && !lastWhole) || (X->E && X->E->Index > realEnd->Index)) break;
    const bool text = X->Flags.contains(F::trfText) && X->E && IsTextRun(X->E) && X->Count > 0;
    if (text) {
      String& t = texts.Of(X->E);
      // The range is found in the pending copy, not in the element's content. Case mapping keeps
      // lengths, so the run's positions still fit after earlier changes.
      const size_t from = size_t(std::max(1, X->Start) - 1);
      const size_t to = std::min(t.size(), from + size_t(X->Count));
      if (from < to) {
        if (CaseAction == TTextCaseAction::tcaChangeCase) {
          MapCase(t, from, to, CaseAction);
        } else if (wordStart) {
          if (CaseAction == TTextCaseAction::tcaFirstUpper) {
            // The first character takes two units when it is a surrogate pair. "hELLO" becomes
            // "Hello": index 0 is raised, the rest lowered.
            const size_t first = from + (U16_IS_LEAD(t[from]) && from + 1 < to ? 2 : 1);
            MapCase(t, from, first, TTextCaseAction::tcaUpper);
            MapCase(t, first, to, TTextCaseAction::tcaLower);
          } else if (CaseAction == TTextCaseAction::tcaSentense) {
            MapCase(t, from, to, TTextCaseAction::tcaLower);
          }
        }
        // This must follow the lowering above, which would otherwise undo the capital: "TWO" after
        // "One. " becomes "two" and then "Two".
        if (sentenceStart && CaseAction == TTextCaseAction::tcaSentense) {
          const size_t first = from + (U16_IS_LEAD(t[from]) && from + 1 < to ? 2 : 1);
          MapCase(t, from, first, TTextCaseAction::tcaUpper);
        }
      }
    }
    // Marker runs leave both flags as they are, so the state before a tag still holds behind it.
    if (!IsMarkerRun(X)) {
      wordStart = X->Flags.contains(F::trfSpace) || X->Flags.contains(F::trfLineBreak) ||
                  X->Flags.contains(F::trfBlock);
      // A space does not touch the sentence flag, which carries the full stop before it on to the
      // next word.
      if (!X->Flags.contains(F::trfSpace))
        sentenceStart = X->Flags.contains(F::trfLineBreak) || X->Flags.contains(F::trfBlock) ||
                        EndsSentence(X, texts);
    }
    if (X == E) break;
  }
  // Written back after the walk: writing re-lays the text and frees its runs.
  for (auto& [el, s] : texts.Items)
    if (s != el->Content()) static_cast<TTextElement*>(el)->SetAndPrepareContent(s);
  RelayoutDocument();
  viewport()->update();
}

// ---------------------------------------------------------------------------------
// ClearSelectionFormatting

void THtmlEditor::ClearSelectionFormatting() {
  THtDocument* d = Doc();
  if (!d) return;
  TDocSelection& sel = d->Selection;
  if (sel.Empty()) return;
  static const char16_t* const kProps[] = {u"font-weight", u"font-size",  u"text-decoration",
                                           u"font-family", u"font-style", u"color"};
  TElement* realEnd = sel.RealEndElement();
  TElement* P = sel.RealStartElement();
  // When the start is wholly selected, P climbs to the outermost formatting tag that begins with
  // it and ends inside the selection. For text in an i in a b, P becomes the b, so both tags are
  // dissolved.
  if (sel.FullSelected(P))
    while (P->Parent() && AsElement(P->Parent()->FirstNonEmptyChild()) == P &&
           IsFormattingTag(P->Parent()) && sel.InSelection(LastOf(P->Parent())))
      P = P->Parent();
  // Formatting tags are taken out of their parents and parents lose their styles: the
  // undo state holds the block around all of them.
  DocChanged(BlockAround(Covering(sel.TopElement(), P->Parent())), THtEditorOperation::eopOther,
             true);
  bool changed = false;
  while (P) {
    if (IsFormattingTag(P) && P->Parent()) {
      // With children present the next element is the first child, which stays in the tree when it
      // is moved out. The walk therefore goes on inside the dissolved tag and reaches nested ones
      // too.
      TElement* next = P->NextElement();
      TElement* parent = P->Parent();
      while (P->Count() > 0) parent->InsertBefore(P, P->Element(0));
      // The children have been moved in front of P by now, so only the empty tag is deleted.
      parent->DeleteChild(P);
      changed = true;
      P = next;
      continue;
    }
    if (P->SelfStyleSheet()) {
      // The style attribute follows, so that the cleared format stays cleared
      // when the document is saved or a snapshot is put back.
      const String before = P->GetAttribute(u"style");
      for (const char16_t* p : kProps) P->ClearCSS(p, true);
      // Only a real difference in the style attribute counts as a change, since the flag decides
      // whether the undo step is kept.
      changed = changed || P->GetAttribute(u"style") != before;
    }
    if (TElement* parent = P->Parent(); parent &&
                                        (parent->Count() == 1 || sel.FullSelected(parent)) &&
                                        !parent->GetAttribute(u"style").empty()) {
      // The attribute, the style sheet parsed from it and the computed style are dropped together,
      // so none of them keeps the old format.
      DropAttribute(parent, u"style");
      parent->DropSelfStyleSheet();
      parent->StyleChanged(true);
      changed = true;
    }
    if (P == realEnd) break;
    P = P->NextElement();
  }
  if (changed) {
    SetModified(true);
    DisableCaret();
    Refresh(true);
    EnableCaret();
  } else {
    // Nothing was changed, so the snapshot taken before the walk is removed again; otherwise the
    // next undo would have no visible effect.
    History->DeleteLastState();
  }
}

}  // namespace ht
