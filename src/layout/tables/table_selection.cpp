// The selection's cell mode, where it spans a rectangle of table cells: the mode
// derived from the cells holding the two ends (a cell of a nested table standing
// for the outer cell), the questions asked of the rectangle (which cells, rows,
// columns and tables lie in it), the cell ends brought back after a rebuild, and
// the width a cell shows while it is resized.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/values/float_format.h"
#include "css/element_style.h"
#include "layout/document/doc_selection.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

TTableCell* AsCell(const TElement* E) {
  return const_cast<TTableCell*>(dynamic_cast<const TTableCell*>(E));
}

// The cell of the outer table enclosing the cell C of an inner table.
TElement* OuterCell(TElement* C) { return C->Parent() ? CellAround(C->Parent()) : nullptr; }

}  // namespace

void TDocSelection::DeriveCellMode() {
  if (!FStartElement || !FEndElement) {
    if (!FStartElement) CellMode = false;
    SingleTable = false;
    return;
  }
  TElement* c1 = CellAround(FStartElement);
  TElement* c2 = CellAround(FEndElement);
  TTableCell* t1 = AsCell(c1);
  TTableCell* t2 = AsCell(c2);
  if (t1 && t2 && t1 != t2) {
    TTableElement* a = t1->Table();
    TTableElement* b = t2->Table();
    if (a && b && a != b) {
      // A cell of a table nested in the other one's cell stands for that cell.
      if (InsideElement(a, b)) {
        if (TElement* o = OuterCell(c1)) c1 = o;
      } else if (InsideElement(b, a)) {
        if (TElement* o = OuterCell(c2)) c2 = o;
      }
    }
    t1 = AsCell(c1);
    t2 = AsCell(c2);
    CellMode = true;
    FStartElement = c1;
    FEndElement = c2;
    SingleTable = t1 && t2 && t1->Table() == t2->Table();
    StartPos = 0;
    EndPos = 1;
  } else if (t1 && c1 == c2 && CellMode) {
    FStartElement = FEndElement = c1;
    SingleTable = true;
    StartPos = 0;
    EndPos = 1;
  } else {
    SingleTable = false;
    if (!c1 && !c2) CellMode = false;
  }
  if (!c1 && t2) {
    const TTableCell* n = t2->NextCell();
    if (!n) n = t2->PreviousCell();
    if (n && FullSelected(n)) CellMode = true;
  }
}

bool TDocSelection::InCellRectangle(const TElement* E) const {
  const TElement* s = RealStartElement();
  const TElement* e = RealEndElement();
  const TTableCell* sc = AsCell(s);
  const TTableCell* ec = AsCell(e);
  const TTableElement* T = ec->Table();
  // The rectangle spanned by the two cells, whichever way round they lie.
  const int32_t c0 = std::min<int32_t>(sc->Col, ec->Col);
  const int32_t c1 = std::max<int32_t>(sc->Col + sc->ColSpan - 1, ec->Col + ec->ColSpan - 1);
  const int32_t r0 = std::min(sc->Row(), ec->Row());
  const int32_t r1 = std::max(sc->Row(), ec->Row());
  if (E->Tag() == u"col" && E->Parent() == T) {
    const int32_t i = E->TagIndex();
    return i >= c0 && i <= c1;
  }
  if (E->Index < s->Index || (E->Index > e->Index && !InsideElement(E, e))) {
    return T && E == sc->Table() && sc->Row() == 0 && sc->Col == 0 &&
           ec->Row() + ec->RowSpan() == T->RowCount() && ec->Col + ec->ColSpan == T->ColCount();
  }
  if (auto* row = dynamic_cast<const TTableRow*>(E))
    if (row->Table == T) return row->RowIndex >= r0 && row->RowIndex <= r1;
  for (const TElement* x = E; x; x = x->Parent())
    if (const TTableCell* c = AsCell(x); c && c->Table() == T) {
      return c->Row() >= r0 && c->Row() <= r1 && c->Col >= c0 && c->Col <= c1;
    }
  return false;
}

bool TDocSelection::EndInTable(const TElement* T) const {
  const TTableCell* a = AsCell(FStartElement);
  const TTableCell* b = AsCell(FEndElement);
  return (a && a->Table() == T) || (b && b->Table() == T);
}

bool TDocSelection::TableFullSelected(const TElement* E) const {
  auto* t = dynamic_cast<const TTableElement*>(E);
  if (!t) return false;
  const TElement* s = RealStartElement();
  const TElement* e = RealEndElement();
  const TTableCell* first = t->RowCount() && t->ColCount() ? t->GetCells(0, 0) : nullptr;
  return first && first == s && (!InsideElement(e, E) || t->LastCell() == e);
}

namespace {

// The cell whose kept element (CellKeptBy) stands at absolute position P: the
// first of several, or with Last the last.
TElement* CellKeptAt(THtDocument* Document, int32_t P, bool Last) {
  if (!Document || P < 0) return nullptr;
  // One walk in the order AbsoluteLinePosition counts. An empty cell stands at
  // the position of the text that follows it: a start takes the first cell
  // there, an end the last.
  TElement* found = nullptr;
  int32_t pos = 0;
  for (THtNode* n = Document; n && pos <= P; n = n->NextNode()) {
    auto* e = dynamic_cast<TElement*>(n);
    if (!e) continue;
    if (pos == P) {
      TElement* cell = CellAround(e);
      if (cell && CellKeptBy(cell) == e && AsCell(cell)) {
        found = cell;
        if (!Last) break;
      }
    }
    pos += e->AbsolutePositionDelta();
  }
  return found;
}

}  // namespace

TElement* TDocSelection::CellAtPosition(int32_t P) const { return CellKeptAt(Document, P, false); }

bool TDocSelection::RestoreCells(int32_t Start, int32_t End) {
  TElement* a = CellAtPosition(Start);
  TElement* b = a ? CellKeptAt(Document, End, true) : nullptr;
  if (!b) return false;
  // The innermost cells were found; an outer cell keeping the same element is
  // the one meant when the other end lies in the outer table.
  const auto lift = [](TElement* C) -> TElement* {
    TElement* o = OuterCell(C);
    return o && AsCell(o) && CellKeptBy(o) == CellKeptBy(C) ? o : nullptr;
  };
  while (AsCell(a)->Table() != AsCell(b)->Table()) {
    if (TElement* o = lift(a))
      a = o;
    else if (TElement* o2 = lift(b))
      b = o2;
    else
      break;
  }
  FStartElement = a;
  FEndElement = b;
  CellMode = true;
  StartPos = 0;
  EndPos = 1;
  SingleTable = AsCell(a)->Table() == AsCell(b)->Table();
  return true;
}

void TDocSelection::RestoreCellEnds() {
  // Both ends go up to their cells, or neither: a cell end keeps no text position.
  TTableCell* a = AsCell(CellAround(FStartElement));
  TTableCell* b = AsCell(CellAround(FEndElement));
  if (a && b) {
    FStartElement = a;
    FEndElement = b;
    CellMode = true;
    StartPos = 0;
    EndPos = 1;
    SingleTable = a->Table() == b->Table();
  }
}

TElement* TDocSelection::SelectedTable() const {
  if (!CellMode || !SingleTable) return nullptr;
  TTableCell* c = AsCell(FStartElement);
  return c ? c->Table() : nullptr;
}

int32_t TDocSelection::SelectedRows() const {
  if (!CellMode || !SingleTable) return 0;
  TTableCell* s = AsCell(RealStartElement());
  TTableCell* e = AsCell(RealEndElement());
  if (!s || !e) return 0;
  return std::abs(e->Row() - s->Row()) + 1;
}

int32_t TDocSelection::SelectedCols() const {
  if (!CellMode || !SingleTable) return 0;
  TTableCell* s = AsCell(RealStartElement());
  TTableCell* e = AsCell(RealEndElement());
  if (!s || !e) return 0;
  if (s == e) return 1;
  // The columns of the rectangle the two cells span, whichever way round.
  const int32_t lo = std::min<int32_t>(s->Col, e->Col);
  const int32_t hi = std::max<int32_t>(s->Col + s->ColSpan, e->Col + e->ColSpan);
  return hi - lo;
}

TElement* TDocSelection::FirstCell() const {
  if (Empty()) return nullptr;
  TElement* e = RealEndElement();
  for (TElement* x = RealStartElement(); x && x != e; x = x->NextElement())
    if (AsCell(x)) return x;
  return AsCell(e) ? e : nullptr;
}

TElement* TDocSelection::LastCell() const {
  TTableCell* c = AsCell(FirstCell());
  if (!c) return nullptr;
  const int64_t end = RealEndElement()->Index;
  while (c->Index < end) {
    TTableCell* n = c->NextCell();
    if (!n || n->Index > end) break;
    c = n;
  }
  return c;
}

bool TDocSelection::IsTopSelectedCell(const TElement* E) const {
  if (Empty() || !CellMode || !E) return false;
  const TTableCell* c = dynamic_cast<const TTableCell*>(E);
  if (!c) return false;
  TTableCell* a = AsCell(FStartElement);
  TTableCell* b = AsCell(FEndElement);
  const TTableElement* ta = a ? a->Table() : nullptr;
  const TTableElement* tb = b ? b->Table() : nullptr;
  if (c->Table() == ta || c->Table() == tb) return true;
  return !(ta && InsideElement(E, ta)) && !(tb && InsideElement(E, tb));
}

String TTableCell::ResizeHintText() const {
  const TRectF r = BorderRect();
  const TBaseElementStyle* st = BaseStyle();
  const TTableElement* t = Table();
  if (st && t && st->Width().MUnit() == TMeasureUnit::muPercent && t->BorderRect().Width() > 0)
    return FormatFloat(u"0.#", double(r.Width()) * 100 / double(t->BorderRect().Width())) + u"%";
  return IntToStr(std::lround(r.Width())) + u" px";
}

}  // namespace ht
