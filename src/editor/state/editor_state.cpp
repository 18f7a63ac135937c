// Undo and redo on HTML snapshots, and the format read at the caret.
#include <algorithm>

#include "core/base/str_utils.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// The background colour of E, else of its ancestors while the one tried is
// inline; 0 when none has one.
uint32_t BackgroundAt(const TElement* E) {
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
  if (sel && !sel->Empty() && sel->SelectedFontCount() > 1) fFontName.clear();
  // The border colour of the block around the caret.
  TElement* b = nullptr;
  if (!sel || sel->Empty())
    b = E->IsText() ? BlockParentOf(E) : (IsBlockDisplay(s->Display()) ? E : BlockParentOf(E));
  else
    b = sel->TopElement();
  if (!b || (doc && b == doc->Body()) || !b->BaseStyle()) b = E;
  if (const TBaseElementStyle* bs = StyleOf(b)) {
    int side = 3;
    for (int i = 0; i < 3; ++i)
      if (bs->BorderSideStyle(i) != TLineStyle::lsNone) {
        side = i;
        break;
      }
    fBorderColor = bs->BorderSideColor(side);
  }
  const TMeasure m = s->FontSize();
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
  if (E->IsReplacedElement())
    if (s->OwnProp(TCSSProperty::cspFloat)) {
      if (s->Float() == TFloat::fLeft) fParaAlign = THAlign::thLeft;
      if (s->Float() == TFloat::fRight) fParaAlign = THAlign::thRight;
    }
  fOrderedList = fUnorderedList = false;
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"ul" || x->Tag() == u"ol") {
      fOrderedList = x->Tag() == u"ol";
      fUnorderedList = x->Tag() == u"ul";
      break;
    }
  const TElement* p = nullptr;
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"p") {
      p = x;
      break;
    }
  if (!p) p = BlockParentOf(E);
  fLeftMargin.clear();
  if (p && p->BaseStyle()) {
    const TMeasure ml = p->BaseStyle()->MarginLeft();
    if (ml.ToPixels() != 0) fLeftMargin = ml.AsString();
  }
  fVAlign = TVAlign::vaTop;
  for (const TElement* x = E->Parent(); x; x = x->Parent())
    if (x->Tag() == u"td" || x->Tag() == u"th") {
      if (x->BaseStyle()) fVAlign = x->BaseStyle()->VerticalAlign();
      break;
    }
  fStyleChanged = false;
}

void THtEditorTextStyle::Assign(const THtEditorTextStyle& TS) {
  THtmlEditor* editor = fEditor;
  const bool changed = fStyleChanged;
  *this = TS;
  fEditor = editor;
  fStyleChanged = changed;
}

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
         fTextTransform == s->TextTransform() &&
         UnicodeLower(fFontName) == UnicodeLower(FontNameOf(E));
}

// ---------------------------------------------------------------------------------
// Snapshots

namespace {

bool Tagged(const THtNode* N) {
  return !N->TagName().IsEmpty();
}

// (The counts below read the parent's child list, not the sibling links: a
// snapshot of one paragraph of a long document counts its parent's children a
// few times, and the list's entries can be read ahead of each other where the
// links can only be followed one by one.)

// The children of P in order (null without children).
const THtNodeArray* ChildArray(const TElement* P) {
  const THtNodeList* l = P->ChildNodeList();
  return l ? &l->Items() : nullptr;
}

// E's place among the tagged children of its parent, and in Count (when
// asked) how many they are: one pass over the list for both.
int32_t TaggedPlace(const TElement* E, int32_t* Count = nullptr) {
  const THtNodeList* l = E->Parent()->ChildNodeList();
  if (Count) *Count = 0;
  if (!l) return -1;
  const THtNodeArray& items = l->Items();
  const int32_t n = int32_t(items.size()), at = l->IndexOf(E);
  int32_t before = 0, c = 0;
  for (; c < (at < 0 ? n : at); ++c) before += Tagged(items[size_t(c)]) ? 1 : 0;
  if (Count) {
    int32_t all = before;
    for (; c < n; ++c) all += Tagged(items[size_t(c)]) ? 1 : 0;
    *Count = all;
  }
  return at < 0 ? -1 : before;
}

int32_t TaggedCount(const TElement* P) {
  const THtNodeArray* items = ChildArray(P);
  int32_t i = 0;
  if (items)
    for (const THtNode* x : *items) i += Tagged(x) ? 1 : 0;
  return i;
}

// The child index of P's K-th tagged child, or -1.
int32_t ChildOfTagged(const TElement* P, int32_t K) {
  const THtNodeArray* items = ChildArray(P);
  if (!items || K < 0) return -1;
  const int32_t n = int32_t(items->size());
  for (int32_t c = 0; c < n; ++c)
    if (Tagged((*items)[size_t(c)]) && K-- == 0) return c;
  return -1;
}

// The places of E and its ancestors below Body (false when E is not below it),
// and in ParentCount (when asked) the number of tagged children of E's parent.
bool PathFrom(const TElement* Body, const TElement* E, std::vector<int32_t>& Path,
              int32_t* ParentCount = nullptr) {
  Path.clear();
  for (const TElement* x = E; x != Body; x = x->Parent()) {
    if (!x || !x->Parent() || !Tagged(x)) return false;
    Path.push_back(TaggedPlace(x, x == E ? ParentCount : nullptr));
  }
  std::reverse(Path.begin(), Path.end());
  return true;
}

TElement* FollowPath(TElement* Body, const std::vector<int32_t>& Path, size_t Steps) {
  TElement* x = Body;
  for (size_t s = 0; x && s < Steps; ++s) {
    const int32_t c = ChildOfTagged(x, Path[s]);
    x = c < 0 ? nullptr : x->Element(c);
  }
  return x;
}

// The child of P that holds E (E itself), or null.
const TElement* ChildHolding(const TElement* P, const TElement* E) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x->Parent() == P) return x;
  return nullptr;
}

// The caret positions from the start of the part (the children First to Last
// of one parent) to E, which must lie in it; -1 when it does not.
int32_t OffsetIn(const TElement* First, const TElement* Last, const TElement* E) {
  if (!E || !First->Parent()) return -1;
  const TElement* c = ChildHolding(First->Parent(), E);
  if (!c) return -1;
  const int32_t i = c->NodeIndex(), a = First->NodeIndex(), z = Last->NodeIndex();
  if (i < a || i > z) return -1;
  int32_t pos = 0;
  for (const THtNode* n = First; n && n != E; n = n->NextNode())
    if (auto* e = dynamic_cast<const TElement*>(n)) pos += e->AbsolutePositionDelta();
  return pos;
}

// The caret position of (E, Char) counted from the start of E (as the
// absolute position counts it).
int32_t CaretInElement(const TElement* E, int32_t Char) {
  if (E->IsText() && !static_cast<const TTextElement*>(E)->IsForcedBreak())
    return Char - E->FirstChar();
  return Char - 1;
}

// A selection end counted from the start of E.
int32_t SelectionInElement(TElement* E, int32_t Pos) {
  if (auto* t = dynamic_cast<TTextElement*>(E)) return t->VisibleCharIndex(Pos);
  return Pos;
}

}  // namespace

THtEditorState::THtEditorState(THtmlEditor& Editor, TElement* Element, int32_t APartCount) {
  THtDocument* d = Editor.Doc();
  // The caret: the one the running command found, else the current one.
  const THtmlEditor::TCommandCaret& cc = Editor.fCommandCaret;
  TElement* kept = cc.E ? *cc.E : nullptr;
  TElement* cur = kept ? kept : Editor.Current();
  const int32_t curChar = kept ? cc.Char : Editor.Caret.CurrentChar;
  CaretAtStart = cur && cur->IsText() && cur->FirstChar() >= curChar;
  const TDocSelection* sel = Editor.Selection();
  if (sel) CellMode = sel->CellMode;
  OffsetX = Editor.OffsetX;
  OffsetY = Editor.OffsetY;
  TElement* body = d ? d->Body() : nullptr;
  if (Element && body && Element == body->Parent()) Element = body;
  TagIndex = -1;
  const bool part = APartCount > 0 && Element != body;
  int32_t parentCount = 0;
  if (Element && body && Element != d &&
      PathFrom(body, Element, Path, part ? &parentCount : nullptr)) {
    TagIndex = int32_t(Path.size());
    if (part) {
      PartCount = APartCount;
      ParentTagCount = parentCount;
    }
  }
  CurrentTagIndex = cur && !cur->IsLineElement() ? cur->AbsoluteTagIndex() : 0;
  // The part's first and last element.
  TElement* first = TagIndex == -1 ? nullptr : Element;
  TElement* last = first;
  if (first && PartCount > 0) {
    const TElement* p = first->Parent();
    int32_t k = PartCount;
    for (int32_t c = first->NodeIndex(), n = p->Count(); c < n && k > 0; ++c)
      if (Tagged(p->Element(c)) && k-- > 0) last = p->Element(c);
    if (k > 0) PartCount = 0;  // fewer siblings than asked: its parent is held instead
    if (PartCount == 0) {
      first = last = Element->Parent();
      PathFrom(body, first, Path);
      TagIndex = int32_t(Path.size());
    }
  }
  // The caret and the selection relative to the part when they lie in it,
  // else absolute. A command's own caret goes with no selection.
  const bool selected = !kept && sel && !sel->Empty();
  bool relative = first && first != body;
  int32_t caretOff = -1;
  if (relative && cur) {
    caretOff = OffsetIn(first, last, cur);
    relative = caretOff >= 0;
  }
  int32_t selA = 0, selZ = 0;
  if (relative && selected) {
    TElement* a = sel->RealStartElement();
    TElement* z = sel->RealEndElement();
    const int32_t oa = OffsetIn(first, last, a), oz = OffsetIn(first, last, z);
    relative = oa >= 0 && oz >= 0;
    if (relative) {
      selA = oa + SelectionInElement(a, sel->RealStartPos());
      selZ = oz + SelectionInElement(z, sel->RealEndPos());
    }
  }
  PartRelative = relative;
  if (relative) {
    CaretPosition = cur ? caretOff + CaretInElement(cur, curChar) : -1;
    SelectionStart = selA;
    SelectionEnd = selZ;
  } else {
    CaretPosition = !cur   ? -1
                    : kept ? cur->AbsoluteLinePosition() + CaretInElement(cur, curChar)
                           : Editor.GetAbsoluteCaretPosition();
    if (selected) {
      SelectionStart = sel->AbsoluteStart();
      SelectionEnd = sel->AbsoluteEnd();
    }
  }
  if (TagIndex == -1) {
    ElementCode = d ? d->GetInnerHTML() : String();
  } else if (PartCount > 0) {
    const TElement* p = first->Parent();
    for (int32_t c = first->NodeIndex(), z = last->NodeIndex(); c <= z; ++c)
      ElementCode += p->Element(c)->GetOuterHTML();
  } else {
    ElementCode = first->GetOuterHTML();
  }
}

void THtEditorStateStack::Push(TElement* Element, THtEditorOperation Operation, int32_t PartCount) {
  if (Editor.fDisableHistory) return;
  THtDocument* d = Editor.Doc();
  // A text run (a node without a tag) cannot be found again by its tag index:
  // the smallest element holding the change is its parent.
  if (Element && Element != d && Element->Tag().empty()) PartCount = 0;
  while (Element && Element != d && Element->Tag().empty()) Element = Element->Parent();
  if (Element) {
    const String& t = Element->Tag();
    if (t == u"tr" || t == u"tbody" || t == u"thead" || t == u"tfoot") {
      TElement* table = Element->Parent();
      while (table && table->Tag() != u"table") table = table->Parent();
      if (table) {
        Element = table;
        PartCount = 0;
      }
    }
  }
  if (!Element) Element = d;
  if (Operation == THtEditorOperation::eopTyping && !Stack.empty() &&
      Stack.back()->Operation == THtEditorOperation::eopTyping && Stack.back()->TextElement &&
      Stack.back()->TextElement == Editor.Current())
    return;
  auto st = std::make_unique<THtEditorState>(Editor, Element, PartCount);
  st->Operation = Operation;
  if (Operation == THtEditorOperation::eopTyping || Operation == THtEditorOperation::eopBackspace)
    st->TextElement = Editor.Current();
  Stack.push_back(std::move(st));
  if (int32_t(Stack.size()) > HistoryLimit) Stack.erase(Stack.begin());
}

void THtEditorStateStack::Push(std::unique_ptr<THtEditorState> State) {
  if (!State) return;
  Stack.push_back(std::move(State));
  if (int32_t(Stack.size()) > HistoryLimit) Stack.erase(Stack.begin());
  if (this == Editor.History.get()) Editor.RedoHistory->Clear();
}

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
  THtEditorStateStack& other = this == ed.History.get() ? *ed.RedoHistory : *ed.History;
  // The snapshot's own caret, not one a running command set aside.
  const THtmlEditor::TCommandCaret kept = ed.fCommandCaret;
  ed.fCommandCaret = {};
  TElement* body = d->Body();
  TElement* target = nullptr;  // the element held, or the part's parent
  int32_t from = -1, to = -1;  // the part: children from..to of target (to < from: none now)
  if (State.TagIndex == -1) {
    target = d;
  } else if (body) {
    const size_t steps = State.PartCount > 0 ? State.Path.size() - 1 : State.Path.size();
    target = FollowPath(body, State.Path, steps);
    if (target && State.PartCount > 0) {
      // The siblings the edit added or removed are counted in the part.
      const int32_t k = State.Path.back();
      const int32_t n = State.PartCount + TaggedCount(target) - State.ParentTagCount;
      from = ChildOfTagged(target, k);
      if (from < 0) from = k <= TaggedCount(target) ? target->Count() : -1;
      if (from < 0 || n < 0) {
        target = nullptr;
      } else {
        to = n > 0 ? ChildOfTagged(target, k + n - 1) : from - 1;
        if (n > 0 && to < 0) target = nullptr;
      }
    }
  }
  TElement* partStart = nullptr;  // where relative positions count from
  if (target) {
    if (SaveOpposite) {
      if (from < 0)
        other.Push(target, THtEditorOperation::eopOther);
      else if (to >= from)
        other.Push(target->Element(from), THtEditorOperation::eopOther, to - from + 1);
      else
        other.Push(target, THtEditorOperation::eopOther);
    }
    ed.SetCurrent(nullptr);
    d->Selection.Clear();
    // (A document without a body element is its own body: the paths start there.)
    if (State.TagIndex == -1) {
      d->SetInnerHTML(State.ElementCode);
      // The body is found again in the new tree.
      TElement* nb = nullptr;
      for (TElement* e = d->NextElement(); e; e = e->NextElement())
        if (e->Tag() == u"body") {
          nb = e;
          break;
        }
      d->BodyElement = nb ? nb : d;
    } else if (from < 0) {
      target->SetOuterHTML(State.ElementCode);
      partStart = target;
    } else {
      // The part's nodes go; the held ones are parsed in their place.
      for (int32_t c = to; c >= from; --c) target->DeleteChild(target->Element(c));
      std::unique_ptr<TElement> holder = d->CreateElement(u"div");
      holder->SetTag(u"div");
      TElement* h = holder.get();
      target->InsertAt(from, holder.release());
      h->SetInnerHTML(State.ElementCode);
      while (h->Count() > 0) target->InsertBefore(h, h->Element(0));
      target->DeleteChild(h);
      const int32_t c = ChildOfTagged(target, State.Path.back());
      partStart = c >= 0 ? target->Element(c) : nullptr;
    }
  }
  ed.RelayoutDocument();
  int32_t base = 0;
  if (State.PartRelative) {
    if (!partStart)
      partStart = State.TagIndex >= 0 && body ? FollowPath(d->Body(), State.Path, State.Path.size())
                                              : nullptr;
    base = partStart ? partStart->AbsoluteLinePosition() : 0;
  }
  ed.Caret.SelectRight = State.CaretAtStart;
  ed.SetAbsoluteCaretPosition(State.CaretPosition < 0 ? State.CaretPosition
                                                      : base + State.CaretPosition);
  d->Selection.CellMode = State.CellMode;
  if (State.SelectionStart != State.SelectionEnd) {
    d->Selection.SetAbsoluteStart(base + State.SelectionStart);
    d->Selection.SetAbsoluteEnd(base + State.SelectionEnd);
  }
  if (ed.fCurrent) {
    ed.TextStyle.Assign(ed.fCurrent);
    ed.LastStyle.Assign(ed.fCurrent);
  }
  ed.fCommandCaret = kept;
}

THtmlEditor::TKeepCommandCaret::TKeepCommandCaret(THtmlEditor& Editor)
    : Ed(Editor), Saved(Editor.fCommandCaret) {
  // An outer command's caret stays the one its snapshots hold.
  if (Saved.E || !Ed.fCurrent || !Ed.Doc()) return;
  Watch = std::make_unique<TElementWatch>(*Ed.Doc(), Ed.fCurrent);
  Ed.fCommandCaret.E = &Watch->E;
  Ed.fCommandCaret.Char = Ed.Caret.CurrentChar;
}

THtmlEditor::TKeepCommandCaret::~TKeepCommandCaret() {
  Ed.fCommandCaret = Saved;
}

void THtmlEditor::DocChangedPart(TElement* First, int32_t Count, THtEditorOperation AOperation) {
  if (First) History->Push(First, AOperation, Count);
  if (!fDisableHistory) RedoHistory->Clear();
  SetModified(true);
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
  if (CanUndo()) History->Pop(true);
}

void THtmlEditor::Redo() {
  if (CanRedo()) RedoHistory->Pop(true);
}

}  // namespace ht
