// The selection's handles, absolute positions, saving and restoring, narrowing,
// replacing its text and the questions asked of it (whether an element is wholly
// selected, images and tables among them); the document's plain-text read-out of
// the selection and the size hint shown while resizing.
#include <cmath>
#include <initializer_list>
#include <set>

#include "canvas/matrix.h"
#include "core/values/float_format.h"
#include "css/element_style.h"
#include "layout/document/doc_selection.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

bool BlockLike(D d) {
  return d == D::dsBlock || d == D::dsTable || d == D::dsTableRow || d == D::dsTableRowGroup ||
         d == D::dsListItem || d == D::dsFlex;
}

// The nearest ancestor laid out as a block (null at the top).
const TElement* BlockParent(const TElement* E) {
  for (const TElement* x = E ? E->Parent() : nullptr; x; x = x->Parent())
    if (BlockLike(DisplayOf(x))) return x;
  return nullptr;
}

TTextElement* AsText(TElement* E) { return dynamic_cast<TTextElement*>(E); }

bool TagIn(const TElement* E, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (E->Tag() == t) return true;
  return false;
}

const TElement* LastOf(const TElement* E) {
  return static_cast<const TElement*>(E->Last());
}

}  // namespace

int32_t TElement::AbsolutePositionDelta() const {
  return IsReplacedElement() && IsLineElement() ? 1 : 0;
}

bool TDocSelection::FullSelected(const TElement* E) const {
  if (Empty() || !E) return false;
  TElement* s = RealStartElement();
  TElement* e = RealEndElement();
  if (e == E && E->IsImageElement()) return true;
  if (CellMode) {
    if (SingleTable) return InSelection(E);
    if (TableFullSelected(E)) return true;
    if (E->Index > s->Index && E->Index < e->Index) return true;
    if (E->Index > e->Index && InsideElement(E, e)) return true;
  }
  int64_t lower = s->Index;
  // A selection starting at the first text of E may count from E itself.
  if (s->IsText() && s != E && InsideElement(s, E) && s->Parent() &&
      s->Parent()->FirstNonEmptyChild() == s && RealStartPos() <= s->FirstChar()) {
    TElement* f = s->Parent();
    while (f != E && f->Parent() && f->Parent()->Count() == 1 &&
           TagIn(f->Parent(), {u"b", u"i", u"u", u"s", u"span", u"li", u"a"}))
      f = f->Parent();
    if (f == E) {
      if (TagIn(E, {u"b", u"i", u"u", u"s", u"a", u"span", u"li", u"p", u"blockquote", u"div"}))
        lower = E->Index;
    } else if (f->Parent() == E && E->FirstNonEmptyChild() == f &&
               (CellMode || !TagIn(f, {u"td", u"tr"}))) {
      lower = E->Index;
    }
  }
  const TElement* last = LastOf(E);
  const bool endsBefore = last->Index < e->Index || (last == e && RealEndPos() > e->LastChar());
  if (E->Index < lower || !endsBefore) return false;
  if (E->IsText() && s->Index >= E->Index) return E == s && RealStartPos() <= E->FirstChar();
  return true;
}

bool TDocSelection::AllSelected() const {
  if (Empty() || !Document || !Document->Body()) return false;
  const TElement* body = Document->Body();
  const TElement* first = body->NextVisibleElement();
  const TElement* last = static_cast<const TElement*>(body->Last());
  return RealStartElement() == first && RealStartPos() <= 1 && RealEndElement() == last &&
         RealEndPos() >= FEndElement->LastChar();
}

bool TDocSelection::AtPoint(int32_t x, int32_t y, bool& Left) const {
  if (Empty()) return false;
  float scale = 1;
  if (Document) scale = Document->Surface().ScaleFactor();
  if (!(scale > 0)) scale = 1;
  const int32_t t = int32_t(std::lround(30.0 / std::sqrt(double(scale))));
  const int32_t lx = int32_t(std::lround(LeftPoint.X)), ly = int32_t(std::lround(LeftPoint.Y));
  const int32_t rx = int32_t(std::lround(RightPoint.X)), ry = int32_t(std::lround(RightPoint.Y));
  auto within = [](int32_t v, int32_t c, int32_t d) { return v >= c - d && v <= c + d; };
  // Only a handle that shows can be taken.
  if (LeftShown && RightShown && x >= lx && x <= rx && LeftPoint.Y == RightPoint.Y) {
    if (!within(y, ly, t)) return false;
    Left = RightPoint.X - float(x) > float(x) - LeftPoint.X;
    return true;
  }
  if (RightShown && within(x, rx, t) && within(y, ry, t)) {
    Left = false;
    return true;
  }
  if (LeftShown && within(x, lx, t) && within(y, ly, t)) {
    Left = true;
    return true;
  }
  return false;
}

// --- absolute positions

namespace {

int32_t AbsoluteOf(TElement* E, int32_t Pos) {
  if (TTextElement* t = AsText(E)) return E->AbsoluteLinePosition() + t->VisibleCharIndex(Pos);
  return E->AbsoluteLinePosition() + Pos;
}

}  // namespace

int32_t TDocSelection::AbsoluteStart() const {
  if (Empty()) return 0;
  return AbsoluteOf(RealStartElement(), RealStartPos());
}

int32_t TDocSelection::AbsoluteEnd() const {
  if (Empty()) return 0;
  return AbsoluteOf(RealEndElement(), RealEndPos());
}

bool TDocSelection::FindAbsolute(int32_t Value, bool AtEnd, TElement*& E, int32_t& Pos) const {
  E = nullptr;
  if (!Document) return false;
  // No position lies before the document's start.
  int32_t a = std::max(Value, 0);
  TElement* last = nullptr;
  for (TElement* x = Document; x; x = x->NextElement()) {
    last = x;
    const int32_t r = a - x->AbsolutePositionDelta();
    // An end may stand right after a text (r = 1); any other element is taken
    // where its own positions 0 and 1 reach, so that the end reads back as written.
    const int32_t reach = CellMode ? -1 : (AtEnd && x->IsText() ? 1 : 0);
    if (r <= reach) {
      E = x;
      if (TTextElement* t = AsText(x))
        Pos = t->CharIndexOfVisible(a);
      else
        Pos = std::abs(a);
      return true;
    }
    a = r;
  }
  if (AtEnd && last) {
    E = last;
    Pos = last->LastChar();
    return true;
  }
  return false;
}

void TDocSelection::SetAbsoluteStart(int32_t Value) {
  TElement* e;
  int32_t pos;
  if (!FindAbsolute(Value, false, e, pos)) return;
  SetStartElement(e);
  if (FStartElement != e) return;  // a cell range took it over
  StartPos = pos;
  if (e->IsText() && StartPos < e->FirstChar()) StartPos = e->FirstChar();
}

void TDocSelection::SetAbsoluteEnd(int32_t Value) {
  TElement* e;
  int32_t pos;
  if (!FindAbsolute(Value, true, e, pos)) return;
  SetEndElement(e);
  if (FEndElement != e) return;
  EndPos = pos;
}

TElement* CellKeptBy(TElement* Cell) {
  TElement* n = Cell->NextLineElement();
  return n && InsideElement(n, Cell) ? n : Cell;
}

void TDocSelection::SaveSelection() {
  SavedCellMode = CellMode;
  if (Empty()) {
    SavedStart = SavedEnd = -1;
    return;
  }
  if (CellMode) {
    SavedStart = CellKeptBy(FStartElement)->AbsoluteLinePosition();
    SavedEnd = CellKeptBy(FEndElement)->AbsoluteLinePosition();
    return;
  }
  SavedStart = AbsoluteStart();
  SavedEnd = AbsoluteEnd();
}

void TDocSelection::RestoreSelection() {
  if (SavedStart < 0) {
    Clear();
    return;
  }
  // Cells are found again by the position of the element that kept them; a
  // text position there would reach the end of the cell before as well.
  if (SavedCellMode && RestoreCells(SavedStart, SavedEnd)) return;
  CellMode = SingleTable = false;
  SetAbsoluteStart(SavedStart);
  SetAbsoluteEnd(SavedEnd);
  if (SavedCellMode && FStartElement && FEndElement) RestoreCellEnds();
}

void TDocSelection::ShrinktoText() {
  if (Empty() || CellMode) return;
  if (Inverted()) Invert();
  TElement* body = Document ? Document->Body() : nullptr;
  if (body && FStartElement == body && FEndElement == body) {
    FEndElement = static_cast<TElement*>(body->Last());
    EndPos = FEndElement->LastChar() + 1;
  }
  if (FStartElement->IsText() && FStartElement != FEndElement &&
      StartPos > FStartElement->LastChar()) {
    TElement* n = FStartElement->NextLineElement();
    if (n && BlockParent(n) == BlockParent(FStartElement)) {
      FStartElement = n;
      StartPos = 1;
    }
  }
  while (FStartElement != FEndElement && !FStartElement->IsLineElement()) {
    TElement* n = FStartElement->NextElement();
    if (!n) break;
    FStartElement = n;
    StartPos = 1;
  }
  if (!FEndElement->IsLineElement()) {
    while (FEndElement != FStartElement && !FEndElement->IsLineElement()) {
      TElement* p = FEndElement->PreviousElement();
      if (!p) break;
      FEndElement = p;
    }
    EndPos = FEndElement->LastChar() + 1;
  }
  DeriveCellMode();
}

String TDocSelection::Text() const { return Document ? Document->GetSelectedText() : String(); }

void TDocSelection::SetText(StringView Value) {
  if (CellMode || Empty()) return;
  if (Inverted()) Invert();
  if (EndPos == 0 && FEndElement->PreviousLineElement() == FStartElement) {
    FEndElement = FStartElement;
    EndPos = FStartElement->LastChar() + 1;
  }
  TTextElement* t = AsText(FStartElement);
  if (!t || FStartElement != FEndElement || t->IsForcedBreak()) return;
  String s = t->Content().ToString();
  // The ends count in the laid-out text, which text-transform may make longer.
  const int32_t from = std::clamp(t->ContentPos(RealStartPos()), 1, int32_t(s.size()) + 1);
  const int32_t to = std::clamp(t->ContentPos(RealEndPos()), from, int32_t(s.size()) + 1);
  s.erase(size_t(from - 1), size_t(to - from));
  s.insert(size_t(from - 1), Value);
  t->SetAndPrepareContent(s);
  if (Document) Document->Refresh();
}

// --- queries

TElement* TDocSelection::TopElement() const {
  TElement* s = RealStartElement();
  if (!s) throw EAssertionFailed(u"Assertion failure");
  TElement* e = RealEndElement();
  TElement* x = s->IsText() ? s->Parent() : s;
  while (x && !(e && InsideElement(e, x))) x = x->Parent();
  while (x && x->Parent() && x->Count() == 1 &&
         (DisplayOf(x) == D::dsInline || DisplayOf(x) == D::dsInlineBlock))
    x = x->Parent();
  while (x && x->Parent() &&
         (DisplayOf(x) == D::dsTableRow || DisplayOf(x) == D::dsTableRowGroup))
    x = x->Parent();
  return x ? x : Document;
}

TElement* TDocSelection::TopCell() const {
  if (Empty()) return nullptr;
  TElement* a = CellAround(FStartElement);
  return a && a == CellAround(FEndElement) ? a : nullptr;
}

TElement* TDocSelection::LastSelected() const {
  TElement* e = RealEndElement();
  if (e && e->IsText() && RealEndPos() <= e->FirstChar()) return e->PreviousLineElement();
  return e;
}

int32_t TDocSelection::SelectedFontCount() const {
  if (Empty()) return 0;
  std::set<String> names;
  TElement* e = RealEndElement();
  for (TElement* x = RealStartElement(); x; x = x->NextElement()) {
    // A text element reads the style of its parent.
    if (x->IsText() && x->Parent())
      if (TBaseElementStyle* st = x->Parent()->BaseStyle())
        names.insert(UnicodeUpper(st->FontFamily()));
    if (x == e) break;
  }
  return int32_t(names.size());
}

int32_t TDocSelection::VisibleLength() const {
  if (Empty()) return 0;
  TElement* s = RealStartElement();
  TElement* e = RealEndElement();
  const int32_t sp = RealStartPos(), ep = RealEndPos();
  THtLineBlock* sb = nullptr;
  THtLineBlock* eb = nullptr;
  int32_t n = 0;
  if (s->IsReplacedElement()) {
    n = 1;
    sb = s->FirstRun();
  } else if (TTextElement* t = AsText(s)) {
    sb = t->CharBlock(sp);
    if (sb) n = std::max(0, sb->LastChar() - sp + 1);
  }
  if (TTextElement* t = AsText(e))
    eb = t->CharBlock(ep);
  else
    eb = e->FirstRun();
  if (!sb || sb == eb) return n;
  if (e->IsReplacedElement())
    n += 1;
  else if (eb && e->IsText())
    n += std::max(0, ep - eb->Start);
  for (THtLineBlock* b = sb->NextVisible(); b && b != eb; b = b->NextVisible())
    n += b->VisibleLength();
  return n;
}

// --- the document's read-outs

String THtDocument::GetSelectedText() {
  String out;
  if (Selection.Empty()) return out;
  if (IndexesStale) RecalcIndexes();
  bool pending = false;
  const TElement* lastBlock = nullptr;
  const TElement* endLast = static_cast<const TElement*>(Selection.RealEndElement()->Last());
  for (TElement* x = Selection.RealStartElement(); x; x = x->NextElement()) {
    if (x->Index > endLast->Index && !Selection.InSelection(x)) break;
    if (TTextElement* t = AsText(x)) {
      if (t->IsForcedBreak()) {
        if (Selection.InSelection(x)) {
          out += u"\r\n";
          pending = false;
        }
        continue;
      }
      const String s = t->SelectedText();
      if (s.empty()) continue;
      // Boundaries separate texts: none is written before the first one. A
      // text in another block than the text before it is a boundary too
      // (the rest of a block after a nested block).
      const TElement* block = BlockParent(t);
      if (!out.empty() && (pending || block != lastBlock))
        out += u"\r\n";
      pending = false;
      lastBlock = block;
      out += s;
      continue;
    }
    if (!Selection.InSelection(x)) continue;
    const D d = DisplayOf(x);
    if (BlockLike(d))
      pending = true;
    else if (d == D::dsTableCell && !out.empty())
      out += u' ';
  }
  return out;
}

String THtDocument::ResizeHintText() const {
  const TElement* e = SizingElement;
  if (!e) return String();
  return e->ResizeHintText();
}

String TElement::ResizeHintText() const {
  const TRectF r = BorderRect();
  if (Flags.contains(TElementFlag::efHSizeTracking)) {
    const int32_t w = GetUserWidth();
    return IntToStr(w ? w : std::lround(r.Width())) + u" px";
  }
  const int32_t h = GetUserHeight();
  return IntToStr(h ? h : std::lround(r.Height())) + u" px";
}

void THtDocument::DrawResizeHint() {
  TElement* e = SizingElement;
  if (!e) return;
  if (OnShowResizeHint) {
    OnShowResizeHint(e);
    return;
  }
  const TRectF r = e->BorderRect();
  float x = r.Right, y = r.Top - 20;
  if (e->Flags.contains(TElementFlag::efVSizeTracking)) {
    y = r.Bottom - 20;
    x = r.Left + 5;
  }
  x += e->SurfaceLeft;
  y = std::max(0.0f, y + e->SurfaceTop);
  const String text = ResizeHintText();
  THtCanvas& c = Surface();
  const float scale = c.ScaleFactor() > 0 ? c.ScaleFactor() : 1;
  c.SetSmoothingMode(true);
  std::unique_ptr<THtBrush> brush = FCanvasClass->CreateBrush(0xE0EEEEEEu);
  c.FillRoundRect(brush.get(), TRectF{x - 4, y - 3, x + 70, y + 15}, 10, 10);
  // The collection's font: a recording canvas keeps the font of its text
  // records, which must outlive this paint.
  THtFont* font = FFontCollection ? FFontCollection->GetFont(u"Arial", 13 * scale, THtFontStyles())
                                  : nullptr;
  if (!font) return;
  THtTextStyle style;
  style.Color = 0xFF808080u;
  const float w = FCanvasClass->MeasureString(text, font, style, 1, 1, -1);
  const TRectF box{x + (70 - w) / 2, y, x + (70 + w) / 2, y + 15};
  c.DrawString(text, box, font, style, 1, int32_t(text.size()));
}

}  // namespace ht
