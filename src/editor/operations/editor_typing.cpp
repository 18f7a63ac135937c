// Typing: one typed character (AddChar), a typed string (AddString), new text
// runs, the autoreplace table and the word-end handler (word correction, URL
// detection, capitals at a line start), and the small services every edit uses
// afterwards: splitting a run, the pending format, re-laying out the box around
// the edit, marking an insertion for track changes, filling selected cells and
// word prediction.
#include <unicode/uchar.h>

#include <QGuiApplication>
#include <algorithm>

#include "core/base/control_chars.h"
#include "core/base/datetime.h"
#include "core/base/str_utils.h"
#include "core/base/text_direction.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/date_format.h"
#include "css/element_style.h"
#include "editor/keys/ime_adapter.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

// Both services are optional and shared by all editors in the process. An empty pointer switches
// the feature off, which is why CorrectWord and PredictWord test it on each call.
std::shared_ptr<IHtSpellChecker> SpellCheckerService;
std::shared_ptr<IHtWordPrediction> HtWordPredictionService;

namespace {

using D = TDisplayStyle;

// Before wins when both anchors are given. The unique_ptr gives up the element only after the
// insertion has returned, so one that throws still destroys it; from then on the tree owns it and
// the returned pointer is just a reference.
TElement* InsertNew(TElement* Parent, TElement* Before, TElement* After,
                    std::unique_ptr<TElement> E) {
  TElement* raw = E.get();
  if (Before)
    Parent->InsertBefore(Before, raw);
  else
    Parent->InsertAfter(After, raw);
  E.release();
  return raw;
}

// Nodes with an empty tag, such as text runs, carry no class and are stepped over; E itself is
// tested too, not just its ancestors.
bool HasClassUp(const TElement* E, StringView Class) {
  for (const TElement* p = E; p; p = p->Parent())
    if (!p->Tag().empty() && const_cast<TElement*>(p)->HasClass(Class)) return true;
  return false;
}

// Units compared after ICU's simple case folding, one by one.
bool SameFolded(StringView A, StringView B) {
  // Lengths are compared in UTF-16 units, so a folding that changes the length never matches.
  // Surrogate halves fold to themselves, which makes letters outside the BMP compare
  // case-sensitively.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (u_foldCase(A[i], U_FOLD_CASE_DEFAULT) != u_foldCase(B[i], U_FOLD_CASE_DEFAULT))
      return false;
  return true;
}

// substr cuts at the end of S, so an S shorter than P simply compares unequal instead of going out
// of range.
bool StartsWith(StringView S, StringView P) {
  return S.substr(0, P.size()) == P;
}

// The run is the first thing on its line.
bool RunIsLineStart(TElement* E) {
  THtLineBlock* b = E->FirstRun();
  // A run that has no line block yet counts as a line start.
  if (!b) return true;
  THtLineBlock* p = b->PreviousVisible();
  return !p || p->IsLineBreak() || !p->SameLine(b);
}

}  // namespace

bool THtmlEditor::InsideAdded(const TElement* E) {
  return HasClassUp(E, u"_added");
}

bool THtmlEditor::InsideDeleted(const TElement* E) {
  return HasClassUp(E, u"_deleted");
}

// The nearest ancestor that says "true" or "false" decides, so an editable island inside a locked
// region can be typed in. Any other value, or none, leaves the question to the parent, and with no
// answer at all the element is editable. Text marked as deleted is refused in every case, even
// below a "true".
bool THtmlEditor::IsEditable(const TElement* E) {
  if (!E) return false;
  for (const TElement* p = E; p; p = p->Parent())
    if (!p->Tag().empty()) {
      const String v = const_cast<TElement*>(p)->GetAttribute(u"contenteditable");
      if (AsciiLower(v) == u"false") return false;
      if (AsciiLower(v) == u"true") break;
    }
  return !InsideDeleted(E);
}

// Without a schema callback, or for a parent that has no tag, everything is allowed.
bool THtmlEditor::AllowsTag(THtNode* Parent, StringView Tag) const {
  if (Tag.empty() || !Parent || Parent->Tag().empty() || !SchemaCanAddTag) return true;
  return SchemaCanAddTag(Parent, Tag);
}

// The handler replaces the service rather than preceding it: when it returns false the spell
// checker is not asked.
bool THtmlEditor::CorrectWord(TElement* E, StringView Word, String& NewWord) {
  if (OnWordCorrection) return OnWordCorrection(E, Word, NewWord);
  if (SpellCheckerService) return SpellCheckerService->CorrectSpelling(Word, NewWord, 0);
  return false;
}

void THtmlEditor::RegisterAutoreplace(StringView Template, StringView Value, StringView Block,
                                      StringView Attributes) {
  // An empty template has no key to trigger it: it is not registered.
  if (Template.empty()) return;
  // The last character of the template becomes the key that triggers it: "->" is tried when ">" is
  // typed.
  THtAutoreplaceItem item{Template.back(), String(Template), String(Value), String(Block),
                          String(Attributes)};
  // Registering the same template again overwrites the entry in place, so its rank in the list
  // stays. The comparison here is exact while AutoCorrect folds case, so "Abc" and "abc" are two
  // entries, and the earlier one is tried first when "c" is typed.
  for (auto it = AutoreplaceList.rbegin(); it != AutoreplaceList.rend(); ++it)
    if (it->Template == Template) {
      *it = std::move(item);
      return;
    }
  AutoreplaceList.push_back(std::move(item));
}

String THtmlEditor::ChangeMarkTitle() const {
  // The title is markup the change report shows: the author is encoded.
  return u"<b>" + HTMLEncode(Author) + u"</b> " + DateTimeToStr(Now());
}

// ---------------------------------------------------------------------------------
// Runs

TTextElement* THtmlEditor::AddTextElement(TElement* EBefore, TElement* EAfter, StringView s) {
  THtDocument* d = Doc();
  TElement* anchor = EBefore ? EBefore : EAfter;
  // The new run needs a sibling that already has a parent; otherwise the result is null and
  // nothing is created.
  if (!d || !anchor || !anchor->Parent()) return nullptr;
  auto* t = static_cast<TTextElement*>(
      InsertNew(anchor->Parent(), EBefore, EBefore ? nullptr : EAfter, d->CreateTextNode(u"")));
  // With an empty s the run is left unprepared, for the caller to fill with SetContent or
  // SetAndPrepareContent.
  if (!s.empty()) t->SetAndPrepareContent(s);
  return t;
}

// The character at CharPos becomes the first one on the right. E keeps the left part and a new run
// after it takes the rest: "hello world" cut at 6 gives "hello" and a run starting with the space.
// When the cut falls at either end nothing is changed and one of the two results stays null, so
// callers must cope with a missing Left or Right.
void THtmlEditor::SplitTextAt(TTextElement* E, int32_t CharPos, TElement*& Left, TElement*& Right) {
  Left = Right = nullptr;
  if (!E) return;
  // CharPos counts in the laid-out text; the cut is made in the content.
  const int32_t first = std::max(1, E->ContentPos(E->FirstChar()));
  CharPos = E->ContentPos(CharPos);
  String s(E->Content());
  if (CharPos <= first) {
    Right = E;
    return;
  }
  if (size_t(CharPos) > s.size()) {
    Left = E;
    return;
  }
  // Content before the first laid-out character is dropped and the cut shifted to match: with
  // first 3 and CharPos 7, two units go and the cut moves to 5. Only the local copy is shortened
  // so far, so the early return below still leaves E untouched.
  if (first > 1) {
    s.erase(0, size_t(first) - 1);
    CharPos -= first - 1;
  }
  // Never between the halves of a pair nor between a letter and its Arabic mark.
  while (CharPos > 1 && size_t(CharPos) <= s.size() &&
         (IsHighSurrogate(s[size_t(CharPos) - 2]) || IsArabicMark(s[size_t(CharPos) - 1])))
    --CharPos;
  // Stepping back can reach the start: a letter with its mark, cut at 2, ends at 1, and the whole
  // run then belongs to the right side.
  if (CharPos <= 1) {
    Right = E;
    return;
  }
  String rest = s.substr(size_t(CharPos) - 1);
  // An ordinary space at the start of a run can collapse in layout and vanish, so it becomes a
  // no-break space.
  if (!rest.empty() && rest[0] == u' ') rest[0] = 0xA0;
  E->SetAndPrepareContent(s.substr(0, size_t(CharPos) - 1));
  TTextElement* r = AddTextElement(nullptr, E, u"");
  // SetContent stores the text as it stands; preparing it could rewrite the no-break space just
  // set.
  r->SetContent(rest);
  Left = E;
  Right = r;
  SetModified(true);
}

// Text already inside an insertion mark is not wrapped again, so marks do not nest. The run must
// already be in the tree, since the span is put around it there. After the call its parent may be
// the new span.
void THtmlEditor::TrackInsertion(TElement* E) {
  if (!TrackChanges || !E || InsideAdded(E)) return;
  if (TElement* w = WrapBlock(E, u"span", u"")) {
    w->SetAttribute(u"class", u"_added");
    w->SetAttribute(u"title", ChangeMarkTitle());
  }
}

// The climb passes only inline and inline-block ancestors and stops at the first other box, so
// formatting set outside the paragraph is left alone. Just the nearest match is taken off; an
// outer one with the same tag stays.
void THtmlEditor::RemoveInlineTag(TElement* E, StringView Tag, StringView Attributes) {
  auto* t = dynamic_cast<TTextElement*>(E);
  if (!t) return;
  for (TElement* p = E->Parent(); p; p = p->Parent()) {
    const D d = DisplayOf(p);
    if (d != D::dsInline && d != D::dsInlineBlock) return;
    if (SameTagAndAttributes(p, Tag, Attributes)) {
      UnwrapAncestor(t, p, nullptr);
      return;
    }
  }
}

// Only the differences between TextStyle, which the user wants next, and LastStyle become markup.
// Each wrap can hand back another run, so T is reassigned and the next wrap works on the result.
// The run must already hold its text, because the wrapped range is taken from its first and last
// character.
void THtmlEditor::ApplyPendingFormat(TElement* E) {
  auto* T = dynamic_cast<TTextElement*>(E);
  if (!T) return;
  const THtEditorTextStyle& a = TextStyle;
  const THtEditorTextStyle& b = LastStyle;
  auto wrap = [&](StringView Tag, StringView Attrs, StringView Prop, StringView Value) {
    T = WrapbyTag(T, Tag, Attrs, Prop, Value, std::max(1, T->FirstChar()),
                  std::max(1, T->LastChar()));
  };
  if (!a.fFontName.empty() && UnicodeLower(a.fFontName) != UnicodeLower(b.fFontName))
    wrap(u"span", u"style=\"" + HTMLEncodeAttr(u"font-family: '" + a.fFontName + u"'") + u"\"",
         u"font-family", u"'" + a.fFontName + u"'");
  // Sizes are compared as whole pixels, so 13.6 and 14.2 count as equal and produce no span.
  if (std::lround(a.FontSizePx()) != std::lround(b.FontSizePx()) && a.FontSizePx() > 0)
    wrap(u"span", u"style=\"font-size: " + a.fFontSize.AsString() + u"\"", u"font-size",
         a.fFontSize.AsString());
  if (a.fColor != b.fColor)
    wrap(u"span", u"style=\"color: " + HTMLColortoStr(a.fColor) + u"\"", u"color",
         HTMLColortoStr(a.fColor));
  if (a.fBgColor != b.fBgColor)
    wrap(u"span", u"style=\"background-color: " + HTMLColortoStr(a.fBgColor) + u"\"",
         u"background-color", HTMLColortoStr(a.fBgColor));
  // The flags differ from the properties above in that they can also be switched off, by removing
  // an enclosing tag instead of adding a span.
  const struct {
    bool Want, Have;
    StringView Tag;
  } flags[] = {{a.fBold, b.fBold, u"b"},
               {a.fItalic, b.fItalic, u"i"},
               {a.fUnderline, b.fUnderline, u"u"},
               {a.fStrikeout, b.fStrikeout, u"s"},
               {a.fSubscript, b.fSubscript, u"sub"},
               {a.fSuperscript, b.fSuperscript, u"sup"}};
  for (const auto& f : flags) {
    if (f.Want == f.Have) continue;
    if (f.Want)
      wrap(f.Tag, u"", u"", u"");
    else
      RemoveInlineTag(T, f.Tag, u"");
  }
}

void THtmlEditor::RelayoutAround(TElement* E) {
  THtDocument* d = Doc();
  if (!d || !E) return;
  TElement* c = FlowContainer(E);
  // The height is taken before any style is recomputed, to tell afterwards whether the edit
  // changed the box.
  const float before = c ? c->CalcHeight() : 0;
  // Only the styles the edit touched are computed again.
  d->ResetCache();
  if (d->IndexesStale) d->RecalcIndexes();
  d->CalcStyle();
  // The box around the edit alone is laid out again when it is a plain block
  // in normal flow outside tables (what its height moves follows it); the
  // whole document when the engine cannot keep the change to it.
  const bool whole = !(c && c != d && c != d->Body() && before > 0 && !c->HasParentTag(u"table") &&
                       d->RelayoutBlock(c));
  if (whole) {
    d->CalcSize(TRect{0, 0, viewport()->width(), viewport()->height()});
    UpdateContentBounds();
  }
  // While the caret is disabled, placing it is left to the caller, as in AddChar.
  if (fCaretDisabled || !fCurrent) return;
  const float after = c ? c->CalcHeight() : 0;
  // A changed or zero height means lines may have moved, so the caret is placed anew from its
  // element and character. With the same height its point is merely recomputed, and only if it
  // stands inside this box.
  if (std::lround(before) != std::lround(after) || after == 0)
    CarettoElement(fCurrent, Caret.CurrentChar, true, LineEndFlag);
  else if (c && (fCurrent == c || fCurrent->HasAsParent(c)))
    RecalcCaretPoint();
}

// The cell holding the caret is left out: it already contains the typed run that FillSelectedCells
// copies into the others. The walk ends at the last descendant of the selection's end element, so
// cells nested in that element are still visited.
std::vector<TElement*> THtmlEditor::SelectedCells() const {
  std::vector<TElement*> cells;
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty()) return cells;
  const TDocSelection& sel = d->Selection;
  TElement* a = sel.RealStartElement();
  TElement* z = sel.RealEndElement();
  if (!a || !z) return cells;
  const TElement* stop = LastOf(z);
  for (TElement* e = a; e; e = e->NextElement()) {
    if (e->IsTableCellElement() && sel.InSelection(e) && sel.IsTopSelectedCell(e) &&
        IsEditable(e) && !(fCurrent && (fCurrent == e || fCurrent->HasAsParent(e))))
      cells.push_back(e);
    if (e == stop) break;
  }
  return cells;
}

void THtmlEditor::FillSelectedCells(StringView HTML) {
  // The list is complete before the first cell changes, because SetInnerHTML replaces nodes that a
  // running walk would have to step through.
  for (TElement* c : SelectedCells()) c->SetInnerHTML(String(HTML));
}

void THtmlEditor::PredictWord() {
  // Cleared before any early return, so a prediction for an earlier caret place is never left
  // behind.
  FPredictedWord.clear();
  FPredictedTail.clear();
  if (!HtWordPredictionService) return;
  THtLineBlock* b = CurrentRun(false);
  auto* t = dynamic_cast<TTextElement*>(fCurrent);
  if (!b || !t || !b->IsText() || t->IsForcedBreak()) return;
  const String content(t->Content());
  // The caret's place in the content (the caret counts in the laid-out text).
  const int32_t at =
      std::clamp<int32_t>(t->ContentPos(Caret.CurrentChar), 1, int32_t(content.size()) + 1);
  // Text other than blanks after the caret in this run means the user is editing inside it, and
  // nothing is predicted.
  if (Caret.CurrentChar <= t->LastChar() &&
      !Trim(StringView(content).substr(size_t(at) - 1)).empty())
    return;
  String before;
  // The context is the text of the earlier runs on the same line; blocks of the caret's own run
  // are skipped because its content is added below.
  for (THtLineBlock* p = b->LineStart(); p && p != b; p = p->NextVisible())
    if (p->E != fCurrent) before += p->Text();
  String word = Trim(content.substr(0, size_t(at) - 1));
  // The last space separates context from the word being typed: "see the wor" adds "see the " to
  // the context and leaves "wor".
  const size_t sp = word.find_last_of(u" \u00A0");
  if (sp != String::npos) {
    before += word.substr(0, sp + 1);
    word = word.substr(sp + 1);
  }
  FPredictedWord = HtWordPredictionService->PredictWord(before, word);
  // The tail is what remains past the typed length: "wor" with the prediction "world" gives "ld".
  // A prediction no longer than the typed word leaves it empty.
  if (FPredictedWord.size() > word.size()) FPredictedTail = FPredictedWord.substr(word.size());
}

// ---------------------------------------------------------------------------------
// AddChar

bool THtmlEditor::MoveOutOfTemplate() {
  // True means the caret is outside any template, either from the start or because it was moved;
  // false means there is no suitable place, and AddChar then drops the key. The caller must have
  // checked fCurrent.
  TElement* X = AsElement(fCurrent->UpTo(u"xtemplate"));
  if (!X) return true;
  THtDocument* d = Doc();
  if (!d || !X->Parent()) return false;
  auto newRun = [&](TElement* Before, TElement* After) {
    TTextElement* t = AddTextElement(Before, After, u"");
    SetCurrent(t);
    Caret.CurrentChar = 1;
  };
  // At the start the caret goes to the end of the preceding text run if that lies in the same flow
  // container, otherwise into a new empty run before the template.
  if (Caret.CurrentChar <= 1) {
    TElement* prev = X->PreviousLineElement();
    if (IsTextRun(prev) && FlowContainer(prev) == FlowContainer(X)) {
      SetCurrent(prev);
      Caret.CurrentChar = prev->LastChar() + 1;
    } else {
      newRun(X, nullptr);
    }
    return true;
  }
  // Only the two ends of a template lead out of it; a caret in the middle of its text stays and
  // the key is refused.
  if (!IsTextRun(fCurrent) || Caret.CurrentChar != fCurrent->LastChar() + 1) return false;
  TElement* next = LastOf(X)->NextLineElement();
  if (next) {
    // The next element belongs to another container, so moving there would put the text in a
    // different paragraph or cell. A new run right after the template keeps it here.
    if (FlowContainer(next) != FlowContainer(X)) {
      newRun(nullptr, X);
      return true;
    }
    if (!IsTextRun(next)) return false;
    SetCurrent(next);
    Caret.CurrentChar = std::max(1, next->FirstChar());
    return true;
  }
  newRun(nullptr, X);
  d->RecalcIndexes();
  return true;
}

void THtmlEditor::AddChar(Char Key) {
  try {
    if (FImeAdapter && !FImeAdapter->MarkedText.empty() && FImeAdapter->MarkedText == String(1, Key))
      return;
    if (!fCurrent) CaretEnd();
    if (!fCurrent || !CanEdit()) return;
    THtDocument* d = Doc();
    if (!d) return;
    // The first half is only remembered; the next call brings the second, and the typing helpers
    // store both at once.
    if (IsHighSurrogate(Key)) {
      FLastSurrogate = Key;
      return;
    }
    // A half of a pair goes in only with its other half: a pending high
    // surrogate before any other key is dropped, and so is a low surrogate
    // without one (a lone half would be written as U+FFFD).
    if (FLastSurrogate && !IsLowSurrogate(Key)) FLastSurrogate = 0;
    if (!FLastSurrogate && IsLowSurrogate(Key)) return;
    if (!IsEditable(fCurrent)) {
      TElement* del = nullptr;
      // The loop does not stop at the first match, so del ends as the outermost deleted element
      // and new text goes in front of the whole deletion.
      for (TElement* p = fCurrent; p; p = p->Parent())
        if (!p->Tag().empty() && p->HasClass(u"_deleted")) del = p;
      const bool atStart = del && del != d->Body() && del->NextLineElement() == fCurrent &&
                           Caret.CurrentChar <= std::max(1, fCurrent->FirstChar());
      if (!atStart) {
        FLastSurrogate = 0;
        return;
      }
      // At the very start of a deletion the previous caret place is tried first; if there is none,
      // or it is not editable either, an empty run is created before the deletion.
      if (!CaretPrevious(false) || !IsEditable(fCurrent)) {
        TTextElement* t = AddTextElement(del, nullptr, u"");
        SetCurrent(t);
        Caret.CurrentChar = 1;
      }
    }
    if (fCurrent->UpTo(u"xtemplate") && !MoveOutOfTemplate()) {
      FLastSurrogate = 0;
      return;
    }
    // An ordinary selection is replaced by the typed character, while a cell selection is kept
    // because its cells are filled later.
    if (!d->Selection.Empty() && !d->Selection.CellMode) DeleteSelection(false, true, true);
    if (!fCurrent) return;
    if (FLastSurrogate && OnSurrogatePair && OnSurrogatePair(this, FLastSurrogate, Key)) {
      FLastSurrogate = 0;
      return;
    }
    TElement* link = AsElement(fCurrent->UpTo(u"a"));
    // Behind the last character of a link, typing continues outside it, so the link does not grow
    // with the following text.
    const bool linkEnd = link && IsTextRun(fCurrent) && fCurrent->LastRun() == link->LastRun() &&
                         Caret.CurrentChar > fCurrent->LastChar();
    // Typing over selected cells fills every one of them with the typed run:
    // the snapshot is the element holding the cells and the caret, and the
    // typing helpers record nothing of their own.
    const bool cells = !d->Selection.Empty() && d->Selection.CellMode;
    const bool historyWas = fDisableHistory;
    if (cells) {
      TElement* scope = fCurrent;
      const TElement* a = d->Selection.RealStartElement();
      const TElement* z = d->Selection.RealEndElement();
      // The scope climbs until it contains both ends of the selection; a missing end counts as
      // contained.
      const auto holds = [&](const TElement* x) { return !x || x == scope || x->HasAsParent(scope); };
      while (scope->Parent() && !(holds(a) && holds(z))) scope = scope->Parent();
      DocChanged(scope, THtEditorOperation::eopOther, true);
      fDisableHistory = true;
    }
    bool inPlace = false;
    try {
      if (linkEnd) {
        TypeAtLinkEnd(Key, link);
      } else if (IsLineBreakRun(fCurrent) || !fCurrent->IsText() || !TextStyle.Same(fCurrent) ||
                 (TrackChanges && !InsideAdded(fCurrent))) {
        // The current run cannot take the character: it is a line break or no text, its style
        // differs from the pending one, or track changes needs the insertion in its own mark.
        TypeNewRun(Key);
      } else {
        TypeInPlace(Key);
        inPlace = true;
      }
    } catch (...) {
      // The history switch is put back on failure too, otherwise later edits would go unrecorded.
      fDisableHistory = historyWas;
      throw;
    }
    fDisableHistory = historyWas;
    // Finish.
    SetModified(true);
    DisableCaret();
    try {
      if (d->Selection.CellMode) {
        // The helpers have already put the character into the caret's own cell, so its run serves
        // as the pattern for the others.
        FillSelectedCells(fCurrent->GetOuterHTML());
        RelayoutDocument();
      } else {
        RelayoutAround(fCurrent);
      }
    } catch (...) {
      EnableCaret();
      throw;
    }
    fCaretDisabled = false;
    viewport()->update();
    // Typing in place left the caret in the content; the laid-out text may be
    // longer (text-transform).
    if (inPlace) CaretToLaidOutText();
    // The helpers leave the caret on the typed character, not behind it. Typing "x" at 6 after
    // "hello" keeps it at 6, and this step, which needs the finished layout, takes it to 7.
    CaretNext();
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
      // Shift was held for the character, not to extend a selection, so the selection's end is
      // cleared and its anchor moves to the new caret place.
      d->Selection.SetEndElement(nullptr);
      ShiftElement = fCurrent;
      ShiftPos = Caret.CurrentChar;
    }
    Notify(AfterChange);
    if (HtWordPredictionService) PredictWord();
  } catch (const Exception& e) {
    throw Exception(u"AddChar: " + e.Message());
  }
}

void THtmlEditor::TypeNewRun(Char Key) {
  THtDocument* d = Doc();
  TElement* cur = fCurrent;
  // Recorded before the tree is changed; the typing itself is recorded separately below, once the
  // new run and the caret are in place.
  DocChanged(cur->Parent(), THtEditorOperation::eopOther, true);
  TTextElement* T = nullptr;
  if (!IsLineBreakRun(cur) && Caret.CurrentChar >= 2) {
    if (IsTextRun(cur) && Caret.CurrentChar <= std::max(1, cur->FirstChar())) {
      T = AddTextElement(cur, nullptr);
    } else if (IsTextRun(cur) && Caret.CurrentChar <= cur->LastChar()) {
      // In the middle of a run the new one goes between the halves; without a right half it goes
      // after the current run.
      TElement *l = nullptr, *r = nullptr;
      SplitTextAt(static_cast<TTextElement*>(cur), Caret.CurrentChar, l, r);
      T = AddTextElement(r ? r : nullptr, r ? nullptr : cur);
    } else {
      T = AddTextElement(nullptr, cur);
    }
  } else {
    T = AddTextElement(cur, nullptr);
    // The placeholder of an empty block goes when the typed run takes its place.
    if (cur->Content() == u"\u00A0" && cur->Parent() && cur->Parent()->Count() == 2) {
      bool alone = true;
      TElement* block = static_cast<TElement*>(cur->NearestBlockParent());
      for (TElement* p = cur->Parent(); p && p != block; p = p->Parent())
        if (p->Count() > 2) alone = false;
      if (alone) {
        if (cur->Parent()) cur->Parent()->DeleteChild(cur);
        cur = nullptr;
      }
    }
  }
  if (!T) return;
  TrackInsertion(T);
  Caret.CurrentChar = 1;
  SetCurrent(T);
  DocChanged(T->Parent(), THtEditorOperation::eopTyping, true);
  String s;
  if (FLastSurrogate) s += FLastSurrogate;
  s += Key;
  T->SetAndPrepareContent(s);
  FLastSurrogate = 0;
  ApplyPendingFormat(T);
  d->RecalcStyles();
}

void THtmlEditor::TypeAtLinkEnd(Char Key, TElement* Link) {
  THtDocument* d = Doc();
  TElement* n = LastOf(Link)->NextLineElement();
  String ch;
  if (FLastSurrogate) ch += FLastSurrogate;
  ch += Key;
  THtLineBlock* here = CurrentRun(false);
  // Text directly after the link on the same line takes the character at its front, which avoids a
  // new run for each key. Under track changes that text must itself be an insertion.
  if (IsTextRun(n) && here && n->FirstRun() && n->FirstRun()->SameLine(here) &&
      (!TrackChanges || InsideAdded(n))) {
    auto* t = static_cast<TTextElement*>(n);
    String text(t->Content());
    const int32_t first = std::max(1, t->FirstChar());
    // Content before the first laid-out character is replaced along with the insertion: with first
    // 2, one unit is dropped before ch is put in front.
    text = ch + text.substr(std::min(text.size(), size_t(first) - 1));
    const bool lineStart = RunIsLineStart(t);
    SetCurrent(t);
    DocChanged(t->Parent(), THtEditorOperation::eopOther, true);
    int32_t pos = int32_t(ch.size());
    FLastSurrogate = 0;
    AutoCorrect(Key, text, pos, lineStart);
    t->SetAndPrepareContent(text);
    // pos stood on the last unit of ch and is moved back to its first: 1 - 1 + 1 for a plain
    // character, 2 - 2 + 1 for a pair, plus whatever AutoCorrect shifted.
    Caret.CurrentChar = std::max(1, pos - int32_t(ch.size()) + 1);
    return;
  }
  TTextElement* t = AddTextElement(nullptr, Link);
  Caret.CurrentChar = 1;
  SetCurrent(t);
  DocChanged(t->Parent(), THtEditorOperation::eopTyping, true);
  TrackInsertion(t);
  t->SetAndPrepareContent(ch);
  FLastSurrogate = 0;
  ApplyPendingFormat(t);
  d->RecalcStyles();
}

void THtmlEditor::TypeInPlace(Char Key) {
  auto* t = static_cast<TTextElement*>(fCurrent);
  DocChanged(t->Parent(), THtEditorOperation::eopTyping, true);
  String text = t->VisibleText();
  const int32_t first = std::max(1, t->FirstChar());
  const bool rightIsBlock = t->RightIsBlock;
  // A lone no-break space only keeps an empty block open, so the first real character replaces it
  // instead of standing beside it. A typed space does not.
  if (text == u"\u00A0" && Key != u' ' &&
      (Caret.CurrentChar <= first || (Caret.CurrentChar == t->LastChar() && rightIsBlock))) {
    text.clear();
    if (FLastSurrogate) text += FLastSurrogate;
    text += Key;
    Caret.CurrentChar = 1;
  } else {
    // The caret counts in the laid-out text, so it is mapped to an index in this string and
    // clamped; size + 1 means appending.
    int32_t I = t->VisibleContentIndex(Caret.CurrentChar);
    I = std::clamp<int32_t>(I, 1, int32_t(text.size()) + 1);
    if (FLastSurrogate) {
      text.insert(size_t(I) - 1, String{FLastSurrogate, Key});
      ++I;
    } else if ((Key == u'!' || Key == u',' || Key == u'.') && I >= 2 &&
               (text[size_t(I) - 2] == u' ' || text[size_t(I) - 2] == 0xA0)) {
      // Punctuation replaces the blank before it: "hi " with the caret at 4 and "." typed becomes
      // "hi.", and the caret index drops to 3, where the dot now stands.
      text[size_t(I) - 2] = Key;
      --I;
    } else {
      text.insert(size_t(I) - 1, 1, Key);
    }
    Caret.CurrentChar = I;
  }
  FLastSurrogate = 0;
  int32_t pos = Caret.CurrentChar;
  AutoCorrect(Key, text, pos, RunIsLineStart(t));
  // The text now belongs to the run after the link, which AutoCorrect has filled already; writing
  // it into t would overwrite the link's text.
  if (t != fCurrent) {
    // Autocorrect moved the caret into a new run (a detected link).
    Caret.CurrentChar = std::max(1, pos);
    return;
  }
  t->SetAndPrepareContent(text);
  Caret.CurrentChar = std::max(1, pos);
}

// ---------------------------------------------------------------------------------
// The word-end handler

namespace {

// The text typed so far goes into the run before the snapshot of a correction
// is taken, so that undoing the correction keeps the typing. A run that holds
// it already (Enter corrects the run as it stands) is left alone: preparing it
// again would rewrite its spaces, and the snapshot would no longer be the tree.
void StoreTypedText(TTextElement& Run, const String& Text) {
  if (Run.Content() != Text) Run.SetAndPrepareContent(Text);
}

}  // namespace

// For a typed character, Text already contains it and CharPos is its 1-based place; for Enter,
// CharPos is the place behind the text. Both are updated for the caller, who stores them in the
// run, and true means something was changed. Word correction and the capital can both apply to one
// key, whereas a detected URL or the first matching autoreplace entry ends the handler.
bool THtmlEditor::AutoCorrect(Char Key, String& Text, int32_t& CharPos, bool LineStart) {
  fEnterTakenByBlock = false;
  bool changed = false;
  auto* cur = dynamic_cast<TTextElement*>(fCurrent);
  TElement* parent = cur ? cur->Parent() : nullptr;
  const int32_t len = int32_t(Text.size());
  const int32_t cp = std::clamp(CharPos, 1, len + 1);
  // 1. Word correction.
  if (Key == u' ' && WordCorrection && cur) {
    // The scan runs back from the typed space to the previous delimiter. In "i saw teh " CharPos
    // is 10, s stops at 6 and the word is "teh"; after "the" is put in, CharPos is 6 + 3 + 1 = 10,
    // again on the space.
    int32_t s = cp - 1;
    while (s >= 1 && !IsWordDelimiter(Text[size_t(s) - 1])) --s;
    const String word = Text.substr(size_t(s), size_t(std::max(0, cp - 1 - s)));
    String nw;
    if (!word.empty() && CorrectWord(cur, word, nw)) {
      StoreTypedText(*cur, Text);
      // The caret is set behind the space only while the snapshot is taken, so undo returns it
      // there, and is then restored for the rest of the handler.
      const int32_t keep = Caret.CurrentChar;
      Caret.CurrentChar = cp + 1;
      DocChanged(parent, THtEditorOperation::eopAutocorrect, true);
      Caret.CurrentChar = keep;
      Text = Text.substr(0, size_t(s)) + nw + Text.substr(size_t(cp) - 1);
      CharPos = s + int32_t(nw.size()) + 1;
      changed = true;
    }
  }
  // 2. URL detection.
  if (Key == u' ' && HasOption(THtEditorOption::eoUrlDetection) && cur && parent &&
      AllowsTag(parent, u"a")) {
    // Computed again, because the word correction above may have changed both the text and the
    // position. Here only a space ends the scan, since addresses contain punctuation.
    const int32_t at = std::clamp(CharPos, 1, int32_t(Text.size()) + 1);
    int32_t s = at - 1;
    while (s >= 1 && Text[size_t(s) - 1] != u' ') --s;
    const String word = Text.substr(size_t(s), size_t(std::max(0, at - 1 - s)));
    if (StartsWith(word, u"http://") || StartsWith(word, u"https://") ||
        StartsWith(word, u"file://")) {
      THtDocument* d = Doc();
      // Split before the word and after it; the word goes into the link, the
      // typed space after it stays outside.
      const String head = Text.substr(0, size_t(s));
      const String tail = Text.substr(size_t(s) + word.size());
      cur->SetContent(word);
      std::unique_ptr<TElement> a = d->CreateElement(u"a");
      a->SetTag(u"a");
      a->SetAttribute(u"href", word);
      // The order matters: the link and the head are placed relative to cur while it is still a
      // child of parent, and only then does cur move into the link. Moved earlier, it would draw
      // the head into the link as well.
      TElement* link = InsertNew(parent, nullptr, cur, std::move(a));
      if (!head.empty()) {
        TTextElement* h = AddTextElement(cur, nullptr, u"");
        h->SetContent(head);
      }
      link->AppendChild(cur);
      TTextElement* after = AddTextElement(nullptr, link, u"");
      after->SetAndPrepareContent(tail.empty() ? StringView(u"\u00A0") : StringView(tail));
      d->RecalcIndexes();
      RelayoutDocument();
      SetCurrent(after);
      Caret.CurrentChar = 1;
      Text = String(after->Content());
      // The caller raises 0 to 1, the first character of the new run, and the closing caret step
      // in AddChar then passes the typed space.
      CharPos = 0;
      if (OnURLDetected) OnURLDetected(link);
      d->Changed = true;
      viewport()->update();
      return true;
    }
  }
  // 3. A capital at the start of a line.
  if ((Key == u' ' || Key == kCarriageReturnChar) && LineStart && WordCorrection && cur) {
    const size_t sp = Text.find(u' ');
    const size_t nb = Text.find(Char(0xA0));
    const size_t at = size_t(std::max(1, CharPos)) - 1;
    // Only the first word of the run qualifies, so no blank may stand before the typed key. "hello
    // " has its space at index 5, equal to at, and becomes "Hello "; in "hello you " the space at
    // 5 lies before 9 and nothing happens. Only a to z are raised.
    if ((sp == String::npos || sp >= at) && (nb == String::npos || nb >= at) && !Text.empty() &&
        Text[0] >= u'a' && Text[0] <= u'z') {
      StoreTypedText(*cur, Text);
      const int32_t keep = Caret.CurrentChar;
      Caret.CurrentChar = CharPos + 1;
      DocChanged(parent, THtEditorOperation::eopOther, true);
      Caret.CurrentChar = keep;
      Text[0] = Char(Text[0] - u'a' + u'A');
      changed = true;
    }
  }
  // 4. The autoreplace table. A block entry applies only at the start of a
  // line with nothing but blanks before it, and at the end of the run. Enter
  // is no character of the run: a template ending in it matches the text
  // before the caret without its last character.
  for (const THtAutoreplaceItem& it : AutoreplaceList) {
    if (it.Key != Key) continue;
    const bool block = !it.Block.empty();
    if (block && (!cur || !LineStart || CharPos < int32_t(Text.size()) ||
                  (it.Block != u"ul" && it.Block != u"ol" && it.Block != u"blockquote" &&
                   it.Block != u"hr")))
      continue;
    StringView tmpl = it.Template;
    if (Key == kCarriageReturnChar && !tmpl.empty() && tmpl.back() == kCarriageReturnChar)
      tmpl.remove_suffix(1);
    const int32_t n = int32_t(tmpl.size());
    // P is where the template would start. For a typed key, "a (c)" with CharPos 5 and n 3 gives
    // 3. For Enter the caret is already behind the text, so "---" with CharPos 4 gives 1.
    const int32_t P = Key == kCarriageReturnChar ? CharPos - n : CharPos - n + 1;
    if (P < 1 || P + n - 1 > int32_t(Text.size())) continue;
    if (!SameFolded(StringView(Text).substr(size_t(P) - 1, size_t(n)), tmpl)) continue;
    if (block && !IsBlankText(StringView(Text).substr(0, size_t(P) - 1))) continue;
    if (cur) DocChanged(parent, THtEditorOperation::eopOther, true);
    Text = Text.substr(0, size_t(P) - 1) + it.Value + Text.substr(size_t(P + n) - 1);
    // The position moves by the difference in length: replacing "(c)" at 5 with one character
    // gives 3, the place of the replacement.
    CharPos += int32_t(it.Value.size()) - n;
    if (block) {
      RunAutoreplaceBlock(it, Text, CharPos);
      // Set only when a block entry ending in Enter has run, so the Enter handling can tell that
      // the key was used up here.
      fEnterTakenByBlock = Key == kCarriageReturnChar && !it.Template.empty() &&
                           it.Template.back() == kCarriageReturnChar;
    }
    return true;
  }
  return changed;
}

void THtmlEditor::RunAutoreplaceBlock(const THtAutoreplaceItem& Item, const String& Text,
                                      int32_t CharPos) {
  auto* cur = dynamic_cast<TTextElement*>(fCurrent);
  if (!cur) return;
  // The replaced text first, so that the commands see the line as it will be.
  cur->SetAndPrepareContent(Text);
  Caret.CurrentChar = std::clamp(CharPos, 1, int32_t(Text.size()) + 1);
  RelayoutDocument();
  // The tag is read from the current run on each call, because the commands below can change the
  // block around it.
  const auto blockTag = [&] {
    auto* b = static_cast<TElement*>(fCurrent->NearestBlockParent());
    return b ? b->Tag() : String();
  };
  if (Item.Block == u"ul" || Item.Block == u"ol") {
    if (blockTag() == u"li") IncreaseIdent();
    SetListStyle(Item.Block, u"");
  } else if (Item.Block == u"blockquote") {
    if (blockTag() != u"blockquote") IncreaseIdent();
    // The attributes go to the block found after the indent, or to the blockquote that was already
    // there.
    if (!Item.Attributes.empty())
      if (auto* b = static_cast<TElement*>(fCurrent->NearestBlockParent())) {
        b->ParseAttributesString(Item.Attributes + u" ");
        b->StyleChanged(true);
        RelayoutDocument();
      }
  } else if (Item.Block == u"hr") {
    AddHR();
  }
}

// ---------------------------------------------------------------------------------
// AddString

void THtmlEditor::AddString(StringView Str) {
  // Unlike AddChar, this does not look for a nearby place: a caret in a template or in text that
  // is not editable makes the call do nothing.
  THtDocument* d = Doc();
  if (!d || !fCurrent || Str.empty() || fCurrent->UpTo(u"xtemplate") || !IsEditable(fCurrent) ||
      !CanEdit())
    return;
  const int32_t cc = Caret.CurrentChar;
  if (IsTextRun(fCurrent) && std::max(1, fCurrent->FirstChar()) < cc &&
      cc <= fCurrent->LastChar() + 1) {
    auto* t = static_cast<TTextElement*>(fCurrent);
    if (!TrackChanges || InsideAdded(t)) {
      // The caret counts in the laid-out text, the insertion in the content.
      String s(t->Content());
      const size_t before = s.size();
      const int32_t at = std::min(int32_t(s.size()) + 1, t->ContentPos(cc));
      s.insert(size_t(at) - 1, Str);
      t->SetAndPrepareContent(s);
      RelayoutDocument();
      // The caret moves by what the content really gained, since preparing may change the length.
      // From at 3, with growth from 5 to 9, it goes to content place 7, which is mapped to the
      // laid-out text and therefore needs the relayout first.
      Caret.CurrentChar = t->TextPos(at + int32_t(t->Content().size() - before));
    } else {
      TElement *l = nullptr, *r = nullptr;
      // Under track changes the run is split so that the mark encloses only the inserted string.
      SplitTextAt(t, cc, l, r);
      TTextElement* n = AddTextElement(r, r ? nullptr : t, Str);
      TrackInsertion(n);
      Caret.CurrentChar = int32_t(Str.size()) + 1;
      SetCurrent(n);
      Refresh(false);
    }
  } else {
    // A line break, or a caret at or before the first character, puts the new run in front of the
    // current element; every other case puts it behind.
    const bool before = IsLineBreakRun(fCurrent) || cc < 2 ||
                        (IsTextRun(fCurrent) && cc <= std::max(1, fCurrent->FirstChar()));
    TTextElement* n =
        before ? AddTextElement(fCurrent, nullptr, Str) : AddTextElement(nullptr, fCurrent, Str);
    if (!n) return;
    TrackInsertion(n);
    Caret.CurrentChar = int32_t(Str.size()) + 1;
    SetCurrent(n);
    d->NeedRecalc = true;
    RelayoutDocument();
  }
  SetModified(true);
  d->NeedRepaint = true;
  viewport()->update();
}

}  // namespace ht
