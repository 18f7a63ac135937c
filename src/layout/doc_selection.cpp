/*
 * Keeps the two ends of a selection and answers which elements lie between them. Each change of an
 * end runs DeriveCellMode, which decides whether the range is text or table cells and may replace
 * both ends with whole cells. Queries put the ends in document order through Inverted, which
 * renumbers the elements first when their indexes are stale. InSelection then compares indexes, or
 * rows and columns when both ends are cells of one table, and PartiallyInSelection builds on its
 * answer.
 */
#include "layout/doc_selection.h"

#include "css/element_style.h"
#include "layout/document.h"
#include "layout/element.h"
#include "layout/table_element.h"

namespace ht {

namespace {

// E is A or lies inside it.
bool Inside(const TElement* E, const TElement* A) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x == A) return true;
  return false;
}

const TElement* LastOf(const TElement* E) {
  return static_cast<const TElement*>(E->Last());
}

bool IsCellTag(const TElement* E) { return E->Tag() == u"td" || E->Tag() == u"th"; }

}  // namespace

TElement* CellAround(TElement* E) {
  for (TElement* x = E; x; x = x->Parent())
    if (IsCellTag(x)) return x;
  return nullptr;
}

namespace {

// Null gives null, and so does a td or th element that is no TTableCell, so callers test this
// pointer and not the tag.
TTableCell* AsCell(const TElement* E) {
  return const_cast<TTableCell*>(dynamic_cast<const TTableCell*>(E));
}

// The cell of the outer table enclosing the cell C of an inner table.
TElement* OuterCell(TElement* C) { return C->Parent() ? CellAround(C->Parent()) : nullptr; }

}  // namespace

void TDocSelection::SetStartElement(TElement* Value) {
  // The element learns its document now, so that freeing it clears the selection.
  if (Value) Value->Document();
  FStartElement = Value;
  // May replace both ends with their cells and both positions with 0 and 1, not just the end
  // written here.
  DeriveCellMode();
}

void TDocSelection::SetEndElement(TElement* Value) {
  if (Value) Value->Document();
  FEndElement = Value;
  DeriveCellMode();
}

void TDocSelection::DeriveCellMode() {
  if (!FStartElement || !FEndElement) {
    // A missing end alone leaves CellMode as it was; only a missing start turns it off.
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
      if (Inside(a, b)) {
        // One step outwards. With the start in a nested table and the end in the text of the cell
        // around that table, both become that outer cell, which is then selected whole.
        if (TElement* o = OuterCell(c1)) c1 = o;
      } else if (Inside(b, a)) {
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
    // Reached when a cell range shrinks back into a single cell: CellMode is still on from before,
    // so the cell stays selected as a whole instead of turning back into a text range.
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
    // The start lies outside any cell and the end inside one. A fully selected neighbour cell
    // shows that the range covers whole cells, so the end cell is to count with its content too.
    const TTableCell* n = t2->NextCell();
    if (!n) n = t2->PreviousCell();
    if (n && FullSelected(n)) CellMode = true;
  }
}

bool TDocSelection::Empty() const {
  if (!FStartElement || !FEndElement) return true;
  if (FStartElement != FEndElement) return false;
  // A single selected cell has the same element at both ends and counts as selected whatever the
  // positions are.
  if (CellMode && SingleTable) return false;
  return StartPos == EndPos;
}

void TDocSelection::Clear() {
  // Must be asked before the ends are dropped, since afterwards the selection is always empty.
  if (!Empty() && Document) {
    Document->NeedRepaint = true;
    Document->fCacheReady = false;
  }
  FStartElement = FEndElement = nullptr;
  StartPos = EndPos = 0;
  CellMode = SingleTable = false;
}

bool TDocSelection::Inverted() const {
  if (Empty()) return false;
  // Keys are compared from here on: they must be in order.
  if (Document && Document->IndexesStale) Document->RecalcIndexes();
  // Positions are comparable only within one element; between different elements the index alone
  // decides.
  if (FEndElement->Index < FStartElement->Index) return true;
  return FStartElement == FEndElement && EndPos < StartPos;
}

void TDocSelection::Invert() {
  std::swap(FStartElement, FEndElement);
  std::swap(StartPos, EndPos);
}

TElement* TDocSelection::RealStartElement() const {
  return Inverted() ? FEndElement : FStartElement;
}
TElement* TDocSelection::RealEndElement() const {
  return Inverted() ? FStartElement : FEndElement;
}
int32_t TDocSelection::RealStartPos() const {
  return Inverted() ? EndPos : StartPos;
}
int32_t TDocSelection::RealEndPos() const {
  return Inverted() ? StartPos : EndPos;
}

void TDocSelection::SelectAll() {
  TElement* body = Document ? Document->Body() : nullptr;
  if (!body) return;
  TElement* first = body->NextElement();
  while (first && !first->Visible()) first = first->NextElement();
  TElement* last = static_cast<TElement*>(body->Last());
  if (!first) first = last;
  first->Document();
  last->Document();
  // The fields are written directly so that the mode is derived once, with both ends known. The
  // positions come first because DeriveCellMode may overwrite them.
  FStartElement = first;
  StartPos = first->IsText() ? first->FirstChar() : 0;
  FEndElement = last;
  EndPos = last->IsText() ? last->LastChar() + 1 : 1;
  DeriveCellMode();
}

bool TDocSelection::InSelection(const TElement* E) const {
  if (Empty() || !E) return false;
  const TElement* s = RealStartElement();
  const TElement* e = RealEndElement();
  const TTableCell* sc = AsCell(s);
  const TTableCell* ec = AsCell(e);
  if (CellMode && SingleTable && sc && ec) {
    const TTableElement* T = ec->Table();
    // The rectangle spanned by the two cells, whichever way round they lie.
    const int32_t c0 = std::min<int32_t>(sc->Col, ec->Col);
    // Spans widen the range: a cell at column 1 with ColSpan 2 and one at column 0 give columns 0
    // to 2.
    const int32_t c1 = std::max<int32_t>(sc->Col + sc->ColSpan - 1, ec->Col + ec->ColSpan - 1);
    const int32_t r0 = std::min(sc->Row(), ec->Row());
    const int32_t r1 = std::max(sc->Row(), ec->Row());
    if (E->Tag() == u"col" && E->Parent() == T) {
      const int32_t i = E->TagIndex();
      return i >= c0 && i <= c1;
    }
    if (E->Index < s->Index || (E->Index > e->Index && !Inside(E, e))) {
      // The table itself counts only when the rectangle covers it all: with 2 rows and 3 columns,
      // from row 0, column 0 to row 1, column 2, as 1 + 1 = 2 and 2 + 1 = 3.
      return T && E == sc->Table() && sc->Row() == 0 && sc->Col == 0 &&
             ec->Row() + ec->RowSpan() == T->RowCount() && ec->Col + ec->ColSpan == T->ColCount();
    }
    if (auto* row = dynamic_cast<const TTableRow*>(E))
      if (row->Table == T) return row->RowIndex >= r0 && row->RowIndex <= r1;
    // Cells of nested tables are passed over, so their content follows the cell of T that holds
    // it.
    for (const TElement* x = E; x; x = x->Parent())
      if (const TTableCell* c = AsCell(x); c && c->Table() == T) {
        return c->Row() >= r0 && c->Row() <= r1 && c->Col >= c0 && c->Col <= c1;
      }
    return false;
  }
  bool in = E->Index >= s->Index && E->Index <= e->Index;
  if (in && E == s && E->IsReplacedElement() && RealStartPos() == 1) in = false;
  if (in && E == e && E->IsText() && RealEndPos() < E->FirstChar()) in = false;
  // Descendants of the end cell have higher indexes than the cell, so the index test alone would
  // leave its content out.
  if (!in && CellMode && E->Index > e->Index && Inside(E, e)) in = true;
  return in;
}

bool TDocSelection::PartiallyInSelection(const TElement* E) const {
  if (Empty() || !E) return false;
  if (InSelection(E)) return true;
  if (E->IsText()) return false;
  if (CellMode) {
    const TElement* t = E->Tag() == u"table" ? E : (E->Tag() == u"col" ? E->Parent() : nullptr);
    if (t && E->Tag() == u"col")
      while (t && t->Tag() != u"table") t = t->Parent();
    if (t) {
      const TTableCell* a = AsCell(FStartElement);
      const TTableCell* b = AsCell(FEndElement);
      if ((a && a->Table() == t) || (b && b->Table() == t)) return true;
    }
  }
  // A subtree is an unbroken run of indexes. If E is 10 and its last node 20, a start at 15 lies
  // inside E. InSelection above has already refreshed stale indexes.
  const int64_t last = LastOf(E)->Index;
  const int64_t s = RealStartElement()->Index;
  const int64_t e = RealEndElement()->Index;
  return (E->Index <= s && s <= last) || (E->Index < e && e <= last);
}


}  // namespace ht
