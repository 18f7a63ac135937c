// Inline tags: wrapping characters of a text run in a new inline element, the
// whole selection in a tag, taking a tag (or the style it stands for) off the
// selection, and the cell forms of both when table cells are selected. Nothing
// here records an undo state: the callers do before they call.
#include <algorithm>

#include "core/base/str_utils.h"
#include "core/base/text_direction.h"
#include "core/nodes/attributes.h"
#include "css/element_style.h"
#include "css/style_set.h"
#include "editor/model/editor_nodes.h"
#include "editor/model/editor_schema.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// The ancestor walks in WrapbyTag and UntagSelection go on only while this holds, so a matching
// element outside the run's enclosing block is not taken for the run's own formatting.
bool IsInlineBox(const TElement* E) {
  const D d = DisplayOf(E);
  return d == D::dsInline || d == D::dsInlineBlock;
}

// A null node or one without attributes gives an empty string, so a bare element matches callers
// that pass empty attributes, as the bold and italic commands do.
String AttributeText(const THtNode* N) {
  return N && N->Attributes() ? N->Attributes()->AsString() : String();
}


// The name and value of the first declaration of the style attribute of an
// attribute text.
void StyleSplit(StringView Attributes, String& Name, String& Value) {
  // Cleared before the early returns: an empty Name tells the callers that there is no property to
  // look for.
  Name.clear();
  Value.clear();
  if (Attributes.empty()) return;
  THtmlNode tmp;
  tmp.ParseAttributes(Attributes);
  const String style = tmp.GetAttribute(u"style");
  if (style.empty()) return;
  const size_t c = style.find(u':');
  if (c == String::npos) {
    Name = Trim(style);
    return;
  }
  // For the style "color: red;" the cut at the colon gives "color" and "red;", and the loop below
  // takes the semicolon off to leave "red".
  Name = Trim(StringView(style).substr(0, c));
  Value = Trim(StringView(style).substr(c + 1));
  while (!Value.empty() && Value.back() == u';') Value.pop_back();
  // Trimmed again because a space may have stood before the semicolon: "red ;" has become "red "
  // by now.
  Value = Trim(Value);
}

// How a tag is expressed as CSS. TagCSS goes onto selected cells, ClearProp is the property taken
// off them, InlineStyle is the exact style text by which a span counts as the tag, and the Cancel
// pair overrides formatting that has no element to remove. An empty field switches its step off.
struct TCellForm {
  StringView Tag, TagCSS, ClearProp, InlineStyle, CancelName, CancelValue;
};
// The span and font rows hold no CSS of their own: the property then comes from the style in the
// caller's attributes.
const TCellForm kCellForms[] = {
    {u"b", u"font-weight: bold;", u"font-weight", u"font-weight: bold", u"font-weight", u"normal"},
    {u"i", u"font-style: italic;", u"font-style", u"font-style: italic", u"font-style", u"normal"},
    {u"u", u"text-decoration: underline;", u"text-decoration", u"text-decoration: underline",
     u"text-decoration", u"none"},
    {u"s", u"text-decoration: line-through;", u"text-decoration", u"", u"", u""},
    {u"span", u"", u"", u"", u"", u""},
    {u"font", u"", u"", u"", u"", u""},
};

// The match is exact, and the result points into the static table. Null, as for "sub", sends
// TagSelection and UntagSelection on to the text runs even when cells are selected.
const TCellForm* CellForm(StringView Tag) {
  for (const TCellForm& f : kCellForms)
    if (f.Tag == Tag) return &f;
  return nullptr;
}

// Attribute text parsed into E. The parser reads the text inside a start tag
// that it closes with "/>": a space first keeps that "/" out of an unquoted
// last value.
void ParseAttributeText(TElement* E, StringView Attributes) {
  if (!Attributes.empty()) E->ParseAttributesString(String(Attributes) + u" ");
}

// A new element of the class the document registers for Tag, inserted before C.
TElement* NewWrapper(THtDocument& Doc, TElement* P, TElement* C, StringView Tag,
                     StringView Attributes) {
  // The unique_ptr lets go only after the insertion, so a throw from InsertBefore still frees the
  // wrapper. From then on the tree owns it and the raw pointer is what the callers use.
  std::unique_ptr<TElement> w = Doc.CreateElement(Tag);
  w->SetTag(Tag);
  TElement* raw = w.get();
  P->InsertBefore(C, raw);
  w.release();
  ParseAttributeText(raw, Attributes);
  return raw;
}

// Moves the children of A into A's parent in its place and frees A.
void DissolveInto(TElement* A) {
  // Each round takes the first child, because the one before has already left A. Placing each
  // directly before A keeps their order. Without a parent A stays as it is and is not freed.
  TElement* p = A->Parent();
  if (!p) return;
  while (A->Count() > 0) p->InsertBefore(A, A->Element(0));
  p->DeleteChild(A);
}

}  // namespace

// Tag names compare without regard to ASCII case, but the attribute text must be identical: the
// same attributes in another order count as different.
bool THtmlEditor::SameTagAndAttributes(TStyledHTMLNode* Node, StringView Tag,
                                       StringView Attributes) {
  return Node && AsciiLower(Node->Tag()) == AsciiLower(Tag) && AttributeText(Node) == Attributes;
}

// Puts a plain element behind BL and then moves BL into it, so the wrapper ends up in BL's old
// place. Answers null when BL has no parent or the parent may not hold the tag.
TElement* THtmlEditor::WrapBlock(TElement* BL, StringView Tag, StringView Attributes) {
  TElement* P = BL ? BL->Parent() : nullptr;
  if (!P || !AllowsTag(P, Tag)) return nullptr;
  auto w = std::make_unique<TElement>();
  w->SetTag(Tag);
  TElement* W = w.get();
  P->InsertAfter(BL, W);
  w.release();
  W->AppendChild(BL);
  ParseAttributeText(W, Attributes);
  return W;
}

// StartPos and EndPos are 1-based, inclusive positions in the shown text. T keeps the wrapped
// characters, while the rest goes into new runs outside the wrapper. The result is the run after
// the cut if there is one, otherwise T, which lets UntagSelection carry on with the tail.
TTextElement* THtmlEditor::WrapbyTag(TTextElement* T, StringView Tag, StringView Attributes,
                                     StringView PropName, StringView PropValue, int32_t StartPos,
                                     int32_t EndPos) {
  try {
    THtDocument* d = Doc();
    if (!d || !T || !T->Parent()) return T;
    bool Whole = StartPos <= T->FirstChar() && EndPos >= T->LastChar();
    TElement* P = T->Parent();
    if (PropName.empty()) {
      // With no property given, an identical element already around the run makes another one
      // pointless.
      for (TElement* p = P; p && IsInlineBox(p); p = p->Parent())
        if (SameTagAndAttributes(p, Tag, Attributes)) return T;
    } else if (Whole) {
      // An ancestor's style may be rewritten only if it holds nothing but this run, hence the
      // single-child test at each level. A whole run in a span of "color: red" that is to turn
      // blue gets the new value in that span, not a second span inside it.
      for (TElement* p = P; p && IsInlineBox(p) && p->Count() == 1; p = p->Parent()) {
        if (p->Tag() == Tag && !p->GetAttribute(u"style").empty()) {
          TCSSStyleSet set;
          set.Parse(p->GetAttribute(u"style"));
          int32_t i = 0;
          if (set.Find(AsciiLower(PropName), i)) {
            p->AddCSS(String(PropName) + u":" + String(PropValue), true, 0);
            return T;
          }
        }
      }
    }
    P = T->Parent();
    TElement* C = T;
    // Template text is wrapped together with its xtemplate element. Whole is forced so that the
    // text inside is not cut.
    if (P->Tag() == u"xtemplate") {
      C = P;
      P = P->Parent();
      Whole = true;
      if (!P) return T;
    }
    // A refusal by the schema hands back T unchanged, the same answer as for a run that needed no
    // wrapping.
    if (!AllowsTag(P, Tag)) return T;
    TElement* W = NewWrapper(*d, P, C, Tag, Attributes);
    W->AppendChild(C);
    if (Whole) {
      // The wrapper took a key between its neighbours; the document renumbers
      // only when none was free (a pass per wrapped run made tagging a long
      // selection quadratic).
      if (d->IndexesStale) d->RecalcIndexes();
      return T;
    }
    // The ends count in the laid-out text, which text-transform may make
    // longer than the content ("ß" upper-cased is "SS"); the cut is made in
    // the content.
    String S(T->Content());
    // From here on the positions count characters of the content, no longer of the shown text.
    int32_t first = T->ContentPos(T->FirstChar());
    StartPos = T->ContentPos(StartPos);
    EndPos = T->ContentPos(EndPos + 1) - 1;
    // Characters in front of the first shown one leave S, and both ends move with them: with first
    // at 3, the range 5 to 8 becomes 3 to 6.
    if (first > 1) {
      S.erase(0, std::min(S.size(), size_t(first) - 1));
      StartPos -= first - 1;
      EndPos -= first - 1;
    }
    StartPos = std::max(1, StartPos);
    EndPos = std::min(EndPos, int32_t(S.size()));
    // A cut never parts a surrogate pair nor a letter from its Arabic mark.
    const auto joined = [&S](int32_t Before) {  // characters Before and Before + 1 stay together
      // Both callers widen the range outwards. With a surrogate pair at characters 3 and 4, a
      // range starting at 4 is moved back to 3.
      return Before >= 1 && size_t(Before) < S.size() &&
             (IsHighSurrogate(S[size_t(Before) - 1]) || IsArabicMark(S[size_t(Before)]));
    };
    while (StartPos > 1 && joined(StartPos - 1)) --StartPos;
    while (EndPos < int32_t(S.size()) && joined(EndPos)) ++EndPos;
    // S already holds the text, so the run can carry a placeholder while its neighbours are
    // created and the document is laid out. The real pieces go in after that.
    T->SetAndPrepareContent(u"\u00A0");
    TTextElement *Before = nullptr, *After = nullptr;
    if (StartPos > 1) {
      Before = AddTextElement(W, nullptr, u"");
      Before->SetContent(u"\u00A0");
    }
    if (EndPos < int32_t(S.size())) {
      After = AddTextElement(nullptr, W, u"");
      After->SetContent(u"\u00A0");
    }
    RelayoutDocument();
    // For "abcdef" with the range 3 to 4, T becomes "cd", Before "ab" and After "ef".
    T->SetAndPrepareContent(
        StringView(S).substr(size_t(StartPos) - 1, size_t(std::max(0, EndPos - StartPos + 1))));
    if (Before) Before->SetAndPrepareContent(StringView(S).substr(0, size_t(StartPos) - 1));
    if (After) After->SetAndPrepareContent(StringView(S).substr(size_t(EndPos)));
    return After ? After : T;
  } catch (const Exception& e) {
    // Rethrown with the method's name in front; a failure reached through TagSelection gets that
    // name in front as well.
    throw Exception(u"WrapbyTag: " + e.Message());
  }
}

void THtmlEditor::SetCellsCSS(StringView CSS) {
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty()) return;
  const TDocSelection& sel = d->Selection;
  TElement* a = sel.RealStartElement();
  TElement* z = sel.RealEndElement();
  // The walk runs to the last descendant of the end element, since cells may lie inside that
  // element too.
  const TElement* stop = LastOf(z);
  for (TElement* e = a; e; e = e->NextElement()) {
    if (e->IsTableCellElement() && sel.PartiallyInSelection(e) && sel.IsTopSelectedCell(e) &&
        IsEditable(e))
      e->AddCSS(CSS, true, 0);
    if (e == stop) break;
  }
  // SetBgColor and SetParaAlign call this without a Refresh of their own, so the recalculation is
  // requested here.
  d->NeedRecalc = true;
  viewport()->update();
}

// The counterpart of SetCellsCSS for a single property. It only repaints; the layout is left to
// UntagSelection, which calls Refresh afterwards.
void THtmlEditor::ClearCellsCSS(StringView PropName) {
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty()) return;
  const TDocSelection& sel = d->Selection;
  TElement* a = sel.RealStartElement();
  TElement* z = sel.RealEndElement();
  const TElement* stop = LastOf(z);
  for (TElement* e = a; e; e = e->NextElement()) {
    if (e->IsTableCellElement() && sel.PartiallyInSelection(e) && sel.IsTopSelectedCell(e))
      e->ClearCSS(PropName, true);
    if (e == stop) break;
  }
  viewport()->update();
}

// Selected cells take the tag as CSS if it has a cell form; otherwise the text runs of the
// selection are wrapped one by one or in groups of siblings.
void THtmlEditor::TagSelection(StringView Tag, StringView attributes) {
  THtDocument* d = Doc();
  if (!d) return;
  try {
    TDocSelection& sel = d->Selection;
    if (sel.CellMode && !sel.Empty())
      if (const TCellForm* f = CellForm(Tag)) {
        String n, v;
        StyleSplit(attributes, n, v);
        String css;
        // The caller's declaration comes first and the tag's own CSS after it: a span with "color:
        // red" gives "color: red;", a bare b gives "font-weight: bold;".
        if (!n.empty()) css = n + u": " + v + u";";
        css += f->TagCSS;
        SetCellsCSS(css);
        SetModified(true);
        Refresh(false);
        viewport()->update();
        UpdateCaret();
        return;
      }
    SaveCaret();
    sel.ShrinktoText();
    if (sel.Empty()) return;
    // Saved after the shrinking, so the selection restored at the end is the one that fits the
    // text.
    sel.SaveSelection();
    String N, V;
    StyleSplit(attributes, N, V);
    TElement* realEnd = sel.RealEndElement();
    // The ends are read once, before wrapping starts to cut runs apart.
    const int32_t startPos = sel.RealStartPos(), endPos = sel.RealEndPos();
    TElement* realStart = sel.RealStartElement();
    TElement* Q = realStart;
    while (Q) {
      // Wrapping renumbers the elements: the end's place is read each time.
      const int64_t endIndex = realEnd->Index;
      // Fetched before the wrapping, so that a piece split off behind Q is not visited as if it
      // were selected.
      TElement* Next = Q->NextLineElement();
      if (Q->IsText()) static_cast<TTextElement*>(Q)->TextPrepared = false;
      if (Q->Index <= endIndex) {
        const int32_t Start = Q == realStart ? startPos : 1;
        // The selection's end position is exclusive: an endPos of 5 makes character 4 the last one
        // wrapped.
        const int32_t End = Q == realEnd ? endPos - 1 : Q->LastChar();
        if (End >= Start) {
          if (!Q->IsText()) {
            // Only what flows in a line: an empty table cell is no picture.
            if (Q->IsLineElement()) WrapBlock(Q, Tag, attributes);
          } else if (IsLineBreakRun(Q)) {
          } else if (static_cast<TTextElement*>(Q)->FirstVisibleChar() >= Start &&
                     End == Q->LastChar() && Q != realEnd) {
            // Neighbouring runs that are selected in full share one wrapper. The end run stays out
            // of the group, as it may be selected only in part.
            TElement* L = Q;
            for (TElement* s = L->Next(); s && IsTextRun(s) && sel.FullSelected(s) && s != realEnd;
                 s = L->Next())
              L = s;
            if (L != Q && AllowsTag(Q->Parent(), Tag)) {
              // The Next read earlier may be a run that now belongs to the group, so the walk
              // resumes behind the group's last member.
              Next = L->NextLineElement();
              TElement* W = NewWrapper(*d, Q->Parent(), Q, Tag, attributes);
              for (TElement* m = Q;;) {
                // Read before the move: once m is in W, its next sibling is no longer the one from
                // the old parent.
                TElement* nx = m->Next();
                W->AppendChild(m);
                if (m == L) break;
                m = nx;
              }
              // Q stands for the last run handled, which the end test below compares with the
              // selection's end.
              Q = L;
            } else {
              WrapbyTag(static_cast<TTextElement*>(Q), Tag, attributes, N, V, Start, End);
            }
          } else {
            WrapbyTag(static_cast<TTextElement*>(Q), Tag, attributes, N, V, Start, End);
          }
        }
      }
      if (!Next || Q->Index >= realEnd->Index) break;
      Q = Next;
    }
    SetModified(true);
    Refresh(false);
    RestoreCaret();
    sel.RestoreSelection();
    viewport()->update();
    UpdateCaret();
  } catch (const Exception& e) {
    throw Exception(u"TagSelection: " + e.Message());
  }
}

// Takes the tag off T while the unselected text in Ancestor keeps it: each such run gets its own
// copy of the tag, then Ancestor is dissolved. In "<b>one<i>two</i>three</b>" with T as "two",
// "one" and "three" end up in a b each. Runs listed in Pending are selected as well, so they lose
// the tag and leave the list.
void THtmlEditor::UnwrapAncestor(TTextElement* T, TElement* Ancestor,
                                 std::vector<TElement*>* Pending) {
  if (!T || !Ancestor) return;
  const String A = AttributeText(Ancestor);
  const String OldTag = Ancestor->Tag();
  TElement* First = Ancestor->NextElement();
  TElement* Last = LastOf(Ancestor);
  // Under its old name Ancestor would still count as an identical element around the runs, and
  // WrapbyTag would return without wrapping them.
  Ancestor->SetTag(u"-");
  if (First && First->HasAsParent(Ancestor)) {
    // The elements are listed first because wrapping inserts new ones into the very stretch being
    // walked.
    std::vector<TElement*> walk;
    for (TElement* e = First; e; e = e->NextElement()) {
      walk.push_back(e);
      if (e == Last) break;
    }
    for (TElement* e : walk) {
      if (e == T) continue;
      if (Pending) {
        auto it = std::find(Pending->begin(), Pending->end(), e);
        if (it != Pending->end()) {
          Pending->erase(it);
          continue;
        }
      }
      if (IsTextRun(e))
        WrapbyTag(static_cast<TTextElement*>(e), OldTag, A, u"", u"", 1,
                  static_cast<TTextElement*>(e)->ShownLength());
    }
  }
  DissolveInto(Ancestor);
}

void THtmlEditor::UntagSelection(StringView Tag, StringView attributes) {
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty()) return;
  TDocSelection& sel = d->Selection;
  const TCellForm* form = CellForm(Tag);
  if (sel.CellMode && form) {
    // Without a fixed property the one in the attributes is cleared: a span with "color: red"
    // clears color.
    String prop(form->ClearProp);
    if (prop.empty()) {
      String v;
      StyleSplit(attributes, prop, v);
    }
    if (!prop.empty()) ClearCellsCSS(prop);
    SetModified(true);
    Refresh(false);
    viewport()->update();
    UpdateCaret();
    return;
  }
  SaveCaret();
  sel.SaveSelection();
  // These stay true as long as the end runs really lose the tag. Only then does their unselected
  // part need it back.
  bool StartOpen = true, EndOpen = true;
  const String Dstyle = form ? String(form->InlineStyle) : String();
  TElement* realStart = sel.RealStartElement();
  TElement* realEnd = sel.RealEndElement();
  const int32_t startPos = sel.RealStartPos(), endPos = sel.RealEndPos();
  std::vector<TElement*> Pending;
  for (TElement* e = realStart; e; e = e->NextElement()) {
    if (IsTextRun(e) && !e->Content().empty()) Pending.push_back(e);
    if (e == realEnd) break;
  }
  while (!Pending.empty()) {
    auto* T = static_cast<TTextElement*>(Pending.front());
    TElement* P = T->Parent();
    // Finds the nearest inline ancestor that is the tag with these exact attributes, or a span
    // whose style says the same. The walk may also end on a block or on null, so the match is
    // tested again below.
    while (P && IsInlineBox(P)) {
      if (SameTag(P->Tag(), Tag) && AttributeText(P) == attributes) break;
      if (P->Tag() == u"span" && P->Attributes() && !Dstyle.empty() &&
          P->GetAttribute(u"style") == Dstyle)
        break;
      P = P->Parent();
    }
    const bool Found = P && ((SameTag(P->Tag(), Tag) && AttributeText(P) == attributes) ||
                             (!Dstyle.empty() && P->GetAttribute(u"style") == Dstyle));
    const int32_t Start = T == realStart ? startPos : 1;
    const int32_t End = T == realEnd ? endPos - 1 : T->ShownLength();
    // Dropped from the list first, since UnwrapAncestor edits the same list.
    Pending.erase(Pending.begin());
    if (Found) {
      if (End >= Start) UnwrapAncestor(T, P, &Pending);
    } else {
      // The formatting comes from somewhere other than a matching element, such as bold from a
      // heading. A span with the opposite value, here "font-weight:normal", overrides it.
      if (form && !form->CancelName.empty() && End >= Start)
        WrapbyTag(T, u"span",
                  u"style=\"" + String(form->CancelName) + u":" + String(form->CancelValue) + u"\"",
                  form->CancelName, form->CancelValue, Start, End);
      if (T == realStart) StartOpen = false;
      if (T == realEnd) EndOpen = false;
    }
  }
  // The unselected head and tail of the end runs get the tag back.
  TElement* S = realStart;
  int32_t selEnd = endPos;
  if (IsTextRun(S) && startPos > 1 && StartOpen) {
    // With "abcdef" and characters 3 to 4 selected, startPos is 3 and endPos 5. The head "ab" is
    // wrapped and "cdef" comes back as S, so selEnd drops to 3 and the tail "ef" is wrapped as
    // characters 3 to 4 of it.
    const int32_t headLen = startPos - 1;
    S = WrapbyTag(static_cast<TTextElement*>(S), Tag, attributes, u"", u"", 1, headLen);
    RelayoutDocument();
    if (realStart == realEnd) selEnd -= headLen;
  } else {
    S = realEnd;
  }
  if (IsTextRun(S) && EndOpen && selEnd <= static_cast<TTextElement*>(S)->ShownLength())
    WrapbyTag(static_cast<TTextElement*>(S), Tag, attributes, u"", u"", selEnd,
              static_cast<TTextElement*>(S)->ShownLength());
  SetModified(true);
  Refresh(true);
  sel.RestoreSelection();
  viewport()->update();
  RestoreCaret();
}

}  // namespace ht
