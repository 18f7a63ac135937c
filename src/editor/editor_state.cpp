// Undo and redo on HTML snapshots, and the format read at the caret.
#include <algorithm>

#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "editor/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// The background colour of E, else of its ancestors while the one tried is
// inline; 0 when none has one.
uint32_t BackgroundAt(const TElement* E) {
  // A node without a style is stepped over. A block's own colour is tested before the loop stops,
  // so text in a coloured paragraph gets that colour, but a colour on a block further out is not
  // reported.
  for (const TElement* x = E; x; x = x->Parent()) {
    const TBaseElementStyle* s = x->BaseStyle();
    if (!s) continue;
    if (s->BackgroundPresent()) return s->BackgroundColor();
    if (!x->IsText() && s->Display() != D::dsInline) break;
  }
  return 0;
}

// The style a run is laid out with (a text run's is its parent's).
TBaseElementStyle* StyleOf(const TElement* E) {
  return const_cast<TBaseElementStyle*>(RunStyle(E));
}

// A run that has a font reports the font's RealName, which can differ from the family in the
// style; Assign and Same both read the name here so that they compare like with like.
String FontNameOf(TElement* E) {
  if (auto* t = dynamic_cast<TTextElement*>(E); t && t->Font) return t->Font->RealName;
  TBaseElementStyle* s = StyleOf(E);
  return s ? s->FontFamily() : String();
}

TElement* BlockParentOf(const TElement* E) {
  return static_cast<TElement*>(E->NearestBlockParent());
}

bool IsBlockDisplay(D d) {
  return d == D::dsBlock || d == D::dsTable || d == D::dsTableRow || d == D::dsTableRowGroup ||
         d == D::dsListItem || d == D::dsFlex;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The format at the caret

void THtEditorTextStyle::Assign(TElement* E) {
  // Without an element or a style the previous format stays whole, fStyleChanged included.
  if (!E) return;
  TBaseElementStyle* s = StyleOf(E);
  if (!s) return;
  const THtFontStyles fs = s->TextStyle();
  fBold = fs.contains(THtFontStyle::hfsBold);
  fItalic = fs.contains(THtFontStyle::hfsItalic);
  fUnderline = fs.contains(THtFontStyle::hfsUnderline);
  fStrikeout = fs.contains(THtFontStyle::hfsStrikeOut);
  fColor = s->TextColor();
  fBgColor = BackgroundAt(E);
  fFontName = FontNameOf(E);
  THtDocument* doc = E->Document();
  const TDocSelection* sel = doc ? &doc->Selection : nullptr;
  // A selection with several fonts has no single name to show, so the name is left empty.
  if (sel && !sel->Empty() && sel->SelectedFontCount() > 1) fFontName.clear();
  // The border colour of the block around the caret.
  TElement* b = nullptr;
  if (!sel || sel->Empty())
    b = E->IsText() ? BlockParentOf(E) : (IsBlockDisplay(s->Display()) ? E : BlockParentOf(E));
  else
    b = sel->TopElement();
  // The body's border is not taken for a paragraph's: with no closer styled block, E itself is
  // read.
  if (!b || (doc && b == doc->Body()) || !b->BaseStyle()) b = E;
  if (const TBaseElementStyle* bs = StyleOf(b)) {
    // Sides 0 to 2 are tested in turn and side 3 is the fallback, taken untested. With a border on
    // side 2 alone the loop ends with 2; with no border at all the colour of side 3 is read.
    int side = 3;
    for (int i = 0; i < 3; ++i)
      if (bs->BorderSideStyle(i) != TLineStyle::lsNone) {
        side = i;
        break;
      }
    fBorderColor = bs->BorderSideColor(side);
  }
  const TMeasure m = s->FontSize();
  // The units listed keep the size as written; any other is turned into pixels, so the stored size
  // no longer depends on its surroundings.
  switch (m.MUnit()) {
    case TMeasureUnit::muPX:
    case TMeasureUnit::muIN:
    case TMeasureUnit::muMM:
    case TMeasureUnit::muPt:
    case TMeasureUnit::muCM:
    case TMeasureUnit::muEX:
    case TMeasureUnit::muPC:
      fFontSize = m;
      break;
    default:
      fFontSize = TMeasure();
      fFontSize.SetPx(m.ToPixels());
  }
  fSubscript = s->VerticalAlign() == TVAlign::vaSub;
  fSuperscript = s->VerticalAlign() == TVAlign::vaSuper;
  fTextTransform = s->TextTransform();
  fParaAlign = s->TextAlign();
  // For a replaced element its own left or right float counts as the alignment and overrides the
  // text alignment read above.
  if (E->IsReplacedElement())
    if (s->OwnProp(TCSSProperty::cspFloat)) {
      if (s->Float() == TFloat::fLeft) fParaAlign = THAlign::thLeft;
      if (s->Float() == TFloat::fRight) fParaAlign = THAlign::thRight;
    }
  fOrderedList = fUnorderedList = false;
  // The nearest list wins: an "ol" nested in a "ul" sets only fOrderedList.
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"ul" || x->Tag() == u"ol") {
      fOrderedList = x->Tag() == u"ol";
      fUnorderedList = x->Tag() == u"ul";
      break;
    }
  const TElement* p = nullptr;
  // A "p" at any depth above E is preferred to a nearer block; the block parent serves only when
  // there is no "p".
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"p") {
      p = x;
      break;
    }
  if (!p) p = BlockParentOf(E);
  fLeftMargin.clear();
  if (p && p->BaseStyle()) {
    const TMeasure ml = p->BaseStyle()->MarginLeft();
    // A zero margin leaves the string empty, the same as no margin.
    if (ml.ToPixels() != 0) fLeftMargin = ml.AsString();
  }
  fVAlign = TVAlign::vaTop;
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"td" || x->Tag() == u"th") {
      if (x->BaseStyle()) fVAlign = x->BaseStyle()->VerticalAlign();
      break;
    }
  // The fields now mirror the document, so no format chosen by the user is pending any more.
  fStyleChanged = false;
}

// Copies the format only: the whole-object assignment would also overwrite the owning editor and
// the pending flag, so both are put back.
void THtEditorTextStyle::Assign(const THtEditorTextStyle& TS) {
  THtmlEditor* editor = fEditor;
  const bool changed = fStyleChanged;
  *this = TS;
  fEditor = editor;
  fStyleChanged = changed;
}

// Compares character format only; alignment, lists, margin and border colour play no part. Sizes
// match when they round to the same pixel, so 15.8 px equals 16 px, and font names match
// regardless of case.
bool THtEditorTextStyle::Same(TElement* E) const {
  TBaseElementStyle* s = E ? StyleOf(E) : nullptr;
  if (!s) return false;
  const THtFontStyles fs = s->TextStyle();
  return fBold == fs.contains(THtFontStyle::hfsBold) &&
         fItalic == fs.contains(THtFontStyle::hfsItalic) &&
         fUnderline == fs.contains(THtFontStyle::hfsUnderline) &&
         fStrikeout == fs.contains(THtFontStyle::hfsStrikeOut) && fColor == s->TextColor() &&
         fBgColor == BackgroundAt(E) &&
         int32_t(std::lround(FontSizePx())) == s->FontSize().ToPixelsRounded() &&
         fSubscript == (s->VerticalAlign() == TVAlign::vaSub) &&
         fSuperscript == (s->VerticalAlign() == TVAlign::vaSuper) &&
         fTextTransform == s->TextTransform() && UnicodeLower(fFontName) == UnicodeLower(FontNameOf(E));
}

// ---------------------------------------------------------------------------------
// Snapshots

THtEditorState::THtEditorState(THtmlEditor& Editor, TElement* Element) {
  // Caret and selection are kept as absolute positions, not element pointers, because restoring
  // the HTML replaces the elements.
  CaretPosition = Editor.GetAbsoluteCaretPosition();
  TElement* cur = Editor.Current();
  CaretAtStart = cur && cur->IsText() && cur->FirstChar() >= Editor.Caret.CurrentChar;
  THtDocument* d = Editor.Doc();
  if (const TDocSelection* sel = Editor.Selection()) {
    SelectionStart = sel->AbsoluteStart();
    SelectionEnd = sel->AbsoluteEnd();
    CellMode = sel->CellMode;
  }
  OffsetX = Editor.OffsetX;
  OffsetY = Editor.OffsetY;
  TElement* body = d ? d->Body() : nullptr;
  if (Element && body && Element == body->Parent()) Element = body;
  // The index counts tagged elements in document order, with the body as 0. In a body holding a
  // "p" with text and then a "b", the "p" is 1 and the "b" is 2, as the text has no tag. -1 stands
  // for the whole document, also when the walk from the body does not meet Element.
  TagIndex = -1;
  if (Element && body && Element != d) {
    int32_t i = 0;
    TElement* e = body;
    while (e && e != Element) {
      e = e->NextElement();
      if (e && !e->Tag().empty()) ++i;
    }
    if (e) TagIndex = i;
  }
  CurrentTagIndex = cur && !cur->IsLineElement() ? cur->AbsoluteTagIndex() : 0;
  if (TagIndex == -1)
    ElementCode = d ? d->GetInnerHTML() : String();
  else
    ElementCode = Element->GetOuterHTML();
}

// Unlike the overload below, this one never clears the redo stack. ApplyState relies on that:
// during a redo it pushes to History while further redo states must survive.
void THtEditorStateStack::Push(TElement* Element, THtEditorOperation Operation) {
  if (Editor.fDisableHistory) return;
  THtDocument* d = Editor.Doc();
  // A text run (a node without a tag) cannot be found again by its tag index:
  // the smallest element holding the change is its parent.
  while (Element && Element != d && Element->Tag().empty()) Element = Element->Parent();
  if (Element) {
    const String& t = Element->Tag();
    // A change to a row or row group is recorded as its whole table.
    if (t == u"tr" || t == u"tbody" || t == u"thead" || t == u"tfoot") {
      TElement* table = Element->Parent();
      while (table && table->Tag() != u"table") table = table->Parent();
      if (table) Element = table;
    }
  }
  if (!Element) Element = d;
  // Typing in one run shares one snapshot: for "abc" the first letter stores the state and the
  // next two return here. Another operation in between, or another run, starts a new one.
  if (Operation == THtEditorOperation::eopTyping && !Stack.empty() &&
      Stack.back()->Operation == THtEditorOperation::eopTyping &&
      Stack.back()->TextElement && Stack.back()->TextElement == Editor.Current())
    return;
  auto st = std::make_unique<THtEditorState>(Editor, Element);
  st->Operation = Operation;
  if (Operation == THtEditorOperation::eopTyping || Operation == THtEditorOperation::eopBackspace)
    st->TextElement = Editor.Current();
  Stack.push_back(std::move(st));
  // One push adds one entry, so dropping the oldest one keeps to the limit.
  if (int32_t(Stack.size()) > HistoryLimit) Stack.erase(Stack.begin());
}

void THtEditorStateStack::Push(std::unique_ptr<THtEditorState> State) {
  if (!State) return;
  Stack.push_back(std::move(State));
  if (int32_t(Stack.size()) > HistoryLimit) Stack.erase(Stack.begin());
  // A new edit makes the redo states stale; a push to the redo stack itself must not clear it.
  if (this == Editor.History.get()) Editor.RedoHistory->Clear();
}

// With history disabled Push stored nothing, so removing the top here would lose an older,
// unrelated state.
void THtEditorStateStack::DeleteLastState() {
  if (Editor.fDisableHistory) return;
  if (Stack.empty()) throw EHtmlEditorException(u"Pop from empty editor state stack");
  Stack.pop_back();
}

void THtEditorStateStack::Pop(bool Repaint) {
  if (Stack.empty()) throw EHtmlEditorException(u"Pop from empty editor state stack");
  std::unique_ptr<THtEditorState> st = std::move(Stack.back());
  Stack.pop_back();
  ApplyState(*st, true);
  st.reset();
  if (Repaint) Editor.viewport()->update();
  Editor.DocChanged(nullptr, THtEditorOperation::eopOther, false);
  // The caret stays disabled while scrolling, and the earlier value returns on both paths, before
  // UpdateCaret runs.
  const bool was = Editor.fCaretDisabled;
  Editor.fCaretDisabled = true;
  try {
    if (Editor.fCurrent) Editor.ScrollIntoView(Editor.fCurrent);
  } catch (...) {
    Editor.fCaretDisabled = was;
    throw;
  }
  Editor.fCaretDisabled = was;
  Editor.UpdateCaret();
}

void THtEditorStateStack::ApplyState(THtEditorState& State, bool SaveOpposite) {
  THtmlEditor& ed = Editor;
  THtDocument* d = ed.Doc();
  if (!d) return;
  THtEditorStateStack& other =
      this == ed.History.get() ? *ed.RedoHistory : *ed.History;
  TElement* target = nullptr;
  if (State.TagIndex == -1) {
    target = d;
  } else if (TElement* body = d->Body()) {
    // Repeats the constructor's count, so it finds the element only if the tagged elements before
    // it are the same as at snapshot time. If the tree ends first, target is null and no HTML is
    // replaced.
    int32_t i = State.TagIndex;
    target = body;
    while (target && i > 0) {
      target = target->NextElement();
      if (target && !target->Tag().empty()) --i;
    }
  }
  if (target) {
    // The opposite state must be taken before the next two lines, since it reads the current
    // element and the selection they reset.
    if (SaveOpposite) other.Push(target, THtEditorOperation::eopOther);
    ed.SetCurrent(nullptr);
    d->Selection.Clear();
    if (target == d) {
      d->SetInnerHTML(State.ElementCode);
      // The body is found again in the new tree.
      TElement* body = nullptr;
      for (TElement* e = d->NextElement(); e; e = e->NextElement())
        if (e->Tag() == u"body") {
          body = e;
          break;
        }
      // A tree without a "body" uses the document itself as its body.
      d->BodyElement = body ? body : d;
    } else {
      target->SetOuterHTML(State.ElementCode);
    }
  }
  // The new elements need a layout before the caret and selection are placed in them.
  ed.RelayoutDocument();
  ed.Caret.SelectRight = State.CaretAtStart;
  ed.SetAbsoluteCaretPosition(State.CaretPosition);
  d->Selection.CellMode = State.CellMode;
  // Equal ends mean there was no selection, and the one cleared above stays empty.
  if (State.SelectionStart != State.SelectionEnd) {
    d->Selection.SetAbsoluteStart(State.SelectionStart);
    d->Selection.SetAbsoluteEnd(State.SelectionEnd);
  }
  if (ed.fCurrent) {
    ed.TextStyle.Assign(ed.fCurrent);
    ed.LastStyle.Assign(ed.fCurrent);
  }
}

// ---------------------------------------------------------------------------------
// Undo and redo

bool THtmlEditor::CanUndo() const {
  return History && History->Count() > 0;
}

bool THtmlEditor::CanRedo() const {
  return RedoHistory && RedoHistory->Count() > 0 && !GetReadOnly();
}

void THtmlEditor::Undo() {
  // The check keeps an empty stack from reaching Pop, which would throw.
  if (CanUndo()) History->Pop(true);
}

void THtmlEditor::Redo() {
  if (CanRedo()) RedoHistory->Pop(true);
}

}  // namespace ht
