// Tables at the caret and their structure: a new table from its size,
// deleting a row (marked deleted when changes are tracked), merging the
// selected rectangle of cells and splitting a merged cell again. The spans
// are written through the table's own setters, which keep the grid whole.
#include <algorithm>

#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

TTableCell* CellOf(TElement* E) {
  for (; E; E = E->Parent())
    if (auto* c = dynamic_cast<TTableCell*>(E)) return c;
  return nullptr;
}

// The cell covering the grid position: of row R, or reaching down into it.
TTableCell* CoveringCell(TTableElement* T, int32_t C, int32_t R) {
  for (int32_t r = R; r >= 0; --r)
    if (TTableCell* k = T->GetCells(C, r)) return k->Row() + k->RowSpan() - 1 >= R ? k : nullptr;
  return nullptr;
}

bool IsHeading(const TElement* E) {
  return TagIn(E, {u"h1", u"h2", u"h3", u"h4", u"h5"});
}

}  // namespace

String THtmlEditor::TableMarkup(int32_t Cols, int32_t Rows, StringView Attributes,
                                StringView CellContent, int32_t HeaderRows) {
  const String content(CellContent);
  String s = u"<table " + String(Attributes) + u">\r\n";
  if (HeaderRows > 0) {
    s += u"  <thead>\r\n";
    for (int32_t r = 0; r < HeaderRows; ++r) {
      s += u"    <tr>\r\n";
      for (int32_t c = 0; c < Cols; ++c) s += u"      <th>" + content + u"</th>\r\n";
      s += u"    </tr>\r\n";
    }
    s += u"</thead>";
  }
  for (int32_t r = 0; r < Rows; ++r) {
    s += u"  <tr>\r\n";
    for (int32_t c = 0; c < Cols; ++c) s += u"    <td>" + content + u"</td>\r\n";
    s += u"  </tr>\r\n";
  }
  s += u"</table>";
  return s;
}

TElement* THtmlEditor::AddTable(int32_t Cols, int32_t Rows, StringView Attributes,
                                StringView CellContent, int32_t HeaderRows) {
  THtDocument* d = Doc();
  if (!d || !CanEdit() || Cols <= 0 || Rows < 0 || HeaderRows < 0) return nullptr;
  // The grid of one table is bounded; a larger request is no table.
  if (Cols > 1000 || Rows + HeaderRows > 100000) return nullptr;
  if (!fCurrent) CaretEnd();
  if (!fCurrent || !IsEditable(fCurrent)) return nullptr;
  const String markup = TableMarkup(Cols, Rows, Attributes, CellContent, HeaderRows);
  // One undo step for the line break and the table: the flow around the
  // caret's block holds both.
  TElement* scope = BlockAround(fCurrent);
  scope = scope && scope->Parent() && scope != d->Body() ? scope->Parent() : d->Body();
  if (!scope) scope = d;
  TDropStep step(*this, scope);
  bool lineBreak = false;
  if (auto* t = IsTextRun(fCurrent) ? static_cast<TTextElement*>(fCurrent) : nullptr;
      t && !IsEmptyBlockText(t) && Caret.CurrentChar <= t->LastChar()) {
    // The table follows the caret's line, never the middle of its text.
    CaretLineEnd();
    AddLineBreak(nullptr, true, false);
    lineBreak = true;
  }
  if (fCurrent && IsHeading(BlockAround(fCurrent))) {
    TElement* h = BlockAround(fCurrent);
    for (TElement* e = LastOf(h)->NextLineElement(); e; e = e->NextLineElement())
      if (e->Visible()) {
        CarettoElement(e, 1, true, false);
        break;
      }
  }
  if (!fCurrent || !fCurrent->Parent() || !AllowsTag(fCurrent->Parent(), u"table")) {
    step.Done(lineBreak);
    return nullptr;
  }
  TElement* first = AddHTMLAtCursor(markup);
  TElement* table = first;
  while (table && table->Tag() != u"table") table = table->NextElement();
  if (!table) return nullptr;
  // The line breaks and indentation of the markup stay out of the tree: a
  // row or a row group holds no text runs.
  for (TElement* e = table; e && (e == table || e->HasAsParent(table));) {
    TElement* next = e->NextElement();
    if (IsTextRun(e) && IsBlankText(e->Content()) && e->Parent() &&
        TagIn(e->Parent(), {u"table", u"thead", u"tbody", u"tfoot", u"tr"})) {
      while (next && next->HasAsParent(e)) next = next->NextElement();
      DetachCaretFrom(e);
      e->Parent()->DeleteChild(e);
    }
    e = next;
  }
  TElement* container = table->Parent();
  TElement* body = d->Body();
  if (lineBreak && container && body && container != body && container->HasAsParent(body) &&
      TagIn(container, {u"p"})) {
    DetachCaretFrom(container);
    container->MoveChildrentoParent(true);
    container->Parent()->DeleteChild(container);
    if (!fCurrent) CarettoElement(table->NextLineElement(), 1, true, false);
  }
  Refresh(true);
  return table;
}

void THtmlEditor::DeleteTableRow(TTableElement* Table, int32_t Row) {
  THtDocument* d = Doc();
  if (!d || !Table || !CanEdit() || Row < 0 || Row >= Table->RowCount()) return;
  TTableRow* row = Table->Row(Row);
  if (!row) return;
  const bool last = Row == Table->RowCount() - 1;
  if (fCurrent && fCurrent->HasAsParent(Table)) {
    TElement* to = !last ? Table->GetCells(0, Row + 1) : LastOf(Table)->NextLineElement();
    if (to && !to->IsLineElement()) to = to->NextLineElement();
    if (to) CarettoElement(to, to->IsText() ? std::max(1, to->FirstChar()) : 1, true, false);
    if (fCurrent && fCurrent->HasAsParent(row)) {
      if (TElement* before = Table->PreviousLineElement())
        CarettoElement(before, before->IsText() ? before->LastChar() + 1 : 2, true, false);
    }
  }
  const bool tableGoes = Table->RowCount() < 2;
  DocChanged(tableGoes ? Table->Parent() : Table, THtEditorOperation::eopOther, true);
  if (TrackChanges) {
    row->SetAttribute(u"class", u"_deleted");
    row->SetAttribute(u"title", ChangeMarkTitle());
  } else {
    DetachCaretFrom(tableGoes ? static_cast<TElement*>(Table) : row);
    Table->DeleteRow(Row);
  }
  Refresh(true);
}

void THtmlEditor::MergeSelectedCells() {
  THtDocument* d = Doc();
  if (!d || !CanEdit() || d->Selection.Empty() || !d->Selection.CellMode) return;
  TTableCell* a = CellOf(d->Selection.RealStartElement());
  TTableCell* b = CellOf(d->Selection.RealEndElement());
  if (!a || !b || a->Table() != b->Table()) return;
  TTableElement* T = a->Table();
  // The rectangle the two end cells span, whichever way round they were picked.
  const int32_t left = std::min<int32_t>(a->Col, b->Col);
  const int32_t top = std::min(a->Row(), b->Row());
  const int32_t right = std::max(a->Col + a->ColSpan - 1, b->Col + b->ColSpan - 1);
  const int32_t bottom = std::max(a->Row() + a->RowSpan() - 1, b->Row() + b->RowSpan() - 1);
  if (bottom >= T->RowCount()) return;
  TTableCell* F = CoveringCell(T, left, top);
  TTableCell* L = CoveringCell(T, right, bottom);
  if (!F || !L) return;
  // A cell reaching out of the rectangle, on any side, would be cut: refused.
  for (int32_t r = top; r <= bottom; ++r)
    for (int32_t c = left; c <= right; ++c) {
      TTableCell* k = CoveringCell(T, c, r);
      if (!k) return;
      if (k->Col < left || k->Row() < top || k->Col + k->ColSpan - 1 > right ||
          k->Row() + k->RowSpan() - 1 > bottom)
        return;
      if (c == L->Col && k->ColSpan != L->ColSpan) return;
      if (r == L->Row() && k->RowSpan() != L->RowSpan()) return;
    }
  const int32_t rows = bottom - top + 1, cols = right - left + 1;
  if (rows == 1 && cols == 1) return;
  DocChanged(T, THtEditorOperation::eopOther, true);
  DetachCaretFrom(T);
  d->Selection.Clear();
  if (rows == 1) {
    F->SetColSpan(cols);
  } else if (cols == 1) {
    F->SetRowSpan(rows);
  } else {
    for (int32_t r = top; r <= bottom; ++r)
      if (TTableCell* k = T->GetCells(left, r); k && k->Row() == r) k->SetColSpan(cols);
    if (TTableCell* k = T->GetCells(left, top)) k->SetRowSpan(rows);
  }
  Refresh(true);
  if (!fCurrent) CarettoStartof(T);
  if (TTableCell* k = T->GetCells(left, top)) {
    TElement* e = k->NextLineElement();
    if (e && e->HasAsParent(k)) CarettoElement(e, e->IsText() ? std::max(1, e->FirstChar()) : 1, true, false);
  }
}

void THtmlEditor::UnMergeSelectedCell() {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return;
  TDocSelection& sel = d->Selection;
  TTableCell* C = nullptr;
  if (!sel.Empty() && sel.CellMode) {
    if (sel.SelectedRows() > 1 || sel.SelectedCols() > 1) return;
    C = CellOf(sel.RealStartElement());
  } else if (sel.Empty()) {
    // The cell at the caret: the one a toolbar click means.
    C = CellOf(fCurrent);
  }
  if (!C || (C->ColSpan == 1 && C->RowSpan() == 1)) return;
  TTableElement* T = C->Table();
  if (!T) return;
  DocChanged(T, THtEditorOperation::eopOther, true);
  const int32_t col = C->Col, row = C->Row(), span = C->ColSpan, rows = C->RowSpan();
  C->SetRowSpan(1);
  if (span > 1)
    for (int32_t r = row; r < row + rows && r < T->RowCount(); ++r)
      if (TTableCell* k = T->GetCells(col, r); k && k->Col == col && k->ColSpan == span)
        k->SetColSpan(1);
  // Every cell the split made holds a line for the caret.
  if (THtDocument* doc = Doc())
    for (int32_t r = row; r < row + rows && r < T->RowCount(); ++r)
      for (int32_t c = col; c < col + span; ++c)
        if (TTableCell* k = T->GetCells(c, r); k && k->Count() == 0)
          k->Add(doc->CreateTextNode(u"\u00A0").release());
  Refresh(true);
}

}  // namespace ht
