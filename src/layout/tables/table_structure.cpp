// The table model: row lists, the cell grid with spans, table and cell
// attributes, navigation, and the merge and split of cells.
#include <algorithm>
#include <charconv>

#include "core/base/fast_string.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

// Turns the element tree of a table into a grid and keeps the two in step while cells are edited.
// Prepare sorts the child elements into header rows, body rows and column descriptions, then
// AssignCells gives each cell in the grid its column, counting row and column spans. Lookups,
// navigation and the span setters read that grid, so they need a prepared table. The lists hold
// plain pointers into the tree, which is why ForgetStructure empties them and asks for a new
// Prepare. Cells take padding and borders from the table through one shared style sheet, ranked
// below their own rules.
HT_NODE_CLASS_IMPL(TTableElement, TElement)
HT_NODE_CLASS_IMPL(TTableRow, TElement)
HT_NODE_CLASS_IMPL(TTableCell, TElement)

namespace {

// StoreColCount refuses this value itself, so a table has at most 2047 columns. AssignCells sizes
// its array of pending spans by it, and its writes are cut off at the same bound.
constexpr int32_t kMaxColumns = 2048;
// Tables inside tables: layout measures each level again for every level around
// it, and the markup of deeper ones is flattened by the parser into rows of
// thousands of cells.
constexpr int32_t kMaxTableNesting = 64;
// Upper bound for a parsed colspan; it also keeps the value well inside the 16 bits ColSpan is
// cast to.
constexpr int32_t kMaxColSpan = 1024;
// Larger than any column a table can have, so the test Col <= Index in TTableRow::Cells fails for
// a cell marked with it.
constexpr uint16_t kNoColumn = 0xFFFF;

// A whole decimal number (optional sign, surrounding blanks allowed).
bool ParseInt(StringView S, int32_t& V) {
  size_t a = 0, b = S.size();
  while (a < b && (S[a] == u' ' || S[a] == u'\t')) ++a;
  while (b > a && (S[b - 1] == u' ' || S[b - 1] == u'\t')) --b;
  if (a == b) return false;
  bool neg = false;
  if (S[a] == u'-' || S[a] == u'+') {
    neg = S[a] == u'-';
    ++a;
  }
  // A sign with no digits after it is not a number.
  if (a == b) return false;
  int64_t r = 0;
  for (size_t i = a; i < b; ++i) {
    if (S[i] < u'0' || S[i] > u'9') return false;
    r = r * 10 + (S[i] - u'0');
    // Checked after each digit, so neither the running value nor the final cast to 32 bits can
    // overflow: 1000000000 passes, 1000000001 fails. On failure V keeps what the caller put there,
    // which callers use as their default.
    if (r > 1000000000) return false;
  }
  V = int32_t(neg ? -r : r);
  return true;
}

bool SameTag(const TElement* E, StringView Tag) {
  return E && E->Tag() == Tag;
}

// A TTableRow without a computed style counts as a row, because Prepare can run before styles
// exist. Any other element must have a style that says table-row. A hidden row answers false and
// so stays out of the row lists.
bool IsRowDisplay(TElement* E) {
  if (!E || E->IsText()) return false;
  if (dynamic_cast<TTableRow*>(E)) {
    const TBaseElementStyle* s = E->BaseStyle();
    return !s || s->Display() == TDisplayStyle::dsTableRow;
  }
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() == TDisplayStyle::dsTableRow;
}

bool Hidden(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() == TDisplayStyle::dsNone;
}

}  // namespace

// A span of 1 is written as no attribute at all, so undoing a merge leaves no colspan="1" in the
// markup.
void SetSpanAttr(TElement* E, StringView Name, int32_t N) {
  if (N > 1)
    E->SetAttribute(Name, IntToStr(N));
  else if (E->Attributes())
    E->Attributes()->ClearAttr(Name);
}

// Gives 1 when the attribute is missing or no number, but passes zero and negative numbers
// through, so a caller that needs a usable span must clamp the result.
int32_t TableSpanAttr(const TElement* E, StringView Name) {
  int32_t v = 1;
  if (!ParseInt(E->GetAttribute(Name), v)) return 1;
  return v;
}

// ---------------------------------------------------------------------------------
// Table element

TTableElement::TTableElement() noexcept = default;
TTableElement::~TTableElement() = default;

// Elements that are not TTableRow objects are dropped here even if their style displays them as
// rows. The index given is provisional: a thead standing after a tbody is numbered late, and
// AssignCells renumbers the rows with the header first.
void TTableElement::AppendRow(std::vector<TTableRow*>& List, TElement* E) {
  auto* r = dynamic_cast<TTableRow*>(E);
  if (!r) return;
  r->RowIndex = FRowCount++;
  r->Table = this;
  List.push_back(r);
}

// A col with span="3" is entered three times, so ColDesc can be indexed by column. A span of zero
// or less enters nothing. The list stops at 2047 entries, the largest count StoreColCount accepts.
void TTableElement::AddColDesc(TElement* Col) {
  int32_t n = 1;
  if (!ParseInt(Col->GetAttribute(u"span"), n)) n = 1;
  for (int32_t i = 0; i < n && ColDescCount < kMaxColumns - 1; ++i) {
    ColDesc.push_back(Col);
    ++ColDescCount;
  }
}

// Only forgets pointers; the elements stay in the tree. FColCount keeps its old value until
// AssignCells counts again, and rows keep their Table pointer.
void TTableElement::ResetStructure() {
  Header.clear();
  Body.clear();
  TBodies.clear();
  THead = TFoot = Caption = nullptr;
  TableFlags = 0;
  FRowCount = 0;
  ColDescCount = 0;
  ColDesc.clear();
}

void TTableElement::MouseEnter() {
  TElement::MouseEnter();
  if (THtDocument* d = Document(); d && d->DesignerGrid) d->Repaint();
}

void TTableElement::MouseLeave() {
  TElement::MouseLeave();
  if (THtDocument* d = Document(); d && d->DesignerGrid) d->Repaint();
}

// While FOwnEdit is set the lists are left as they are. Otherwise they go, along with the col
// elements the column records point to, since any of these may be about to leave the tree.
void TTableElement::ForgetStructure() {
  if (FOwnEdit) return;
  ResetStructure();
  if (Columns)
    for (TTableColumn& c : Columns->Cols) c.ColDesc = nullptr;
  SetTableFlag(TTableFlag::tfNeedPrepare, true);
  // The next style pass comes by the table, which prepares again then (an edit
  // that restyles only the changed part would not reach it).
  if (THtDocument* d = Document();
      d && !d->Destroying && !Flags.contains(TElementFlag::efDestroying))
    StyleChanged(true);
}

// Throws when 64 tables already enclose this one; with 63 it still goes on. The check comes before
// the reset, so a refused table keeps the structure it had.
void TTableElement::Prepare() {
  int32_t depth = 0;
  for (const TElement* p = Parent(); p; p = p->Parent())
    if (dynamic_cast<const TTableElement*>(p) && ++depth >= kMaxTableNesting)
      throw Exception(u"Tables nested too deeply (more than " + IntToStr(kMaxTableNesting) +
                      u" levels)");
  ResetStructure();
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    if (!c || c->IsText()) continue;
    if (!Caption && SameTag(c, u"caption")) Caption = c;
    // The first footer group goes after all other rows, wherever it stands
    // (a tfoot written before the tbody, as the old rules wanted it); a
    // further one is a body group.
    if (SameTag(c, u"tfoot") && !TFoot) {
      TFoot = c;
      continue;
    }
    if (SameTag(c, u"thead")) {
      THead = c;
      for (int32_t k = 0; k < c->Count(); ++k)
        if (IsRowDisplay(c->Element(k))) AppendRow(Header, c->Element(k));
    } else if (SameTag(c, u"tbody") || SameTag(c, u"tfoot")) {
      if (SameTag(c, u"tbody")) TBodies.push_back(c);
      for (int32_t k = 0; k < c->Count(); ++k)
        if (IsRowDisplay(c->Element(k))) AppendRow(Body, c->Element(k));
    } else if (IsRowDisplay(c)) {
      AppendRow(Body, c);
    } else if (SameTag(c, u"col")) {
      AddColDesc(c);
    } else if (SameTag(c, u"colgroup")) {
      for (int32_t k = 0; k < c->Count(); ++k)
        if (SameTag(c->Element(k), u"col")) AddColDesc(c->Element(k));
    }
  }
  if (TFoot)
    for (int32_t k = 0; k < TFoot->Count(); ++k)
      if (IsRowDisplay(TFoot->Element(k))) AppendRow(Body, TFoot->Element(k));
  if (!Caption) {
    // A caption placed inside the thead, or without one inside the first tbody, is accepted only
    // when the table has none as a direct child.
    TElement* in = THead ? THead : (TBodies.empty() ? nullptr : TBodies.front());
    if (in)
      for (int32_t k = 0; k < in->Count() && !Caption; ++k)
        if (SameTag(in->Element(k), u"caption")) Caption = in->Element(k);
  }
  // Also reached by a table that has only a thead or no rows at all, which then gets an empty
  // tbody. Rows of a thead or tfoot keep their parent; only those standing directly in the table
  // are moved below.
  if (TBodies.empty()) {
    THtDocument* d = Document();
    std::unique_ptr<TElement> made =
        d ? d->CreateElement(u"tbody") : std::unique_ptr<TElement>(new TElement());
    if (!d) made->SetTag(u"tbody");
    TElement* tb = made.release();
    // It stands where the first of the rows it takes stood (before a footer
    // group that follows them), so the document keeps its order.
    int32_t at = -1;
    for (TTableRow* r : Body)
      if (r->Parent() == this) {
        at = r->ChildIndex();
        break;
      }
    if (at >= 0)
      InsertAt(at, tb);
    else
      Add(tb);
    TBodies.push_back(tb);
    if (Flags.contains(TElementFlag::efHasOutOfFlowElements))
      tb->Flags.include(TElementFlag::efHasOutOfFlowElements);
    if (Flags.contains(TElementFlag::efHasFloatElements))
      tb->Flags.include(TElementFlag::efHasFloatElements);
    // Rows standing directly in the table move into it, in order.
    for (TTableRow* r : Body)
      if (r->Parent() == this) tb->Add(r);
    tb->StyleChanged(true);
  }
  // Header rows with nothing under them act as the body, so code that walks Body still finds them.
  // Their elements stay inside the thead.
  if (Body.empty() && !Header.empty()) std::swap(Header, Body);
  AssignCells();
}

void TTableElement::StoreColCount(int32_t Value) {
  if (Value >= kMaxColumns) throw Exception(u"Too many table columns");
  FColCount = Value;
}

// pending[j] tells how many further rows a cell from above still covers in column j. Take a first
// row with A (rowspan 2) and B, and a second row with C alone: A gets column 0 and sets pending[0]
// to 1, B gets column 1. In the second row column 0 is pending, so its count drops to 0 and C
// lands in column 1.
void TTableElement::AssignCells() {
  FColCount = 0;
  std::vector<uint16_t> pending(kMaxColumns, 0);
  const int32_t descs = int32_t(ColDesc.size());
  int32_t reach = 0;  // columns below this may hold a pending count
  int32_t r = 0;
  auto rowAt = [&](int32_t i) { return i < int32_t(Header.size()) ? Header[size_t(i)] : Body[size_t(i) - Header.size()]; };
  const int32_t rows = int32_t(Header.size() + Body.size());
  FRowCount = rows;
  for (; r < rows; ++r) {
    TTableRow* row = rowAt(r);
    // Index and table must be set before the cells are visited, because RowSpanIn uses both to cut
    // a span at the table's end and at the end of its row group.
    row->RowIndex = r;
    row->Table = this;
    int32_t c = -1;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TElement* e = row->Element(i);
      if (!e || !e->IsTableCellElement()) continue;
      auto* cell = static_cast<TTableCell*>(e);
      if (Hidden(cell) || cell->Tag() == u"desc") {
        cell->Col = kNoColumn;  // not in the grid: no column lookup finds it
        continue;
      }
      ++c;
      // Each covered column is passed once per row, and passing it uses up one row of the span.
      // The sweep at the end of the row starts right of the last cell, so no column is counted
      // down twice.
      while (c < FColCount && pending[size_t(c)] > 0) {
        --pending[size_t(c)];
        ++c;
      }
      if (c == FColCount) StoreColCount(c + 1);
      cell->Col = uint16_t(c);
      const int32_t rs = cell->RowSpanIn(row);
      const int32_t cs = cell->ColSpan;
      const int32_t last = std::min(c + cs - 1, kMaxColumns - 1);
      // A rowspan of 1 writes 0 here. For larger spans this cell's own row is already taken off,
      // so rowspan 3 leaves 2 rows to cover.
      for (int32_t j = c; j <= last; ++j) pending[size_t(j)] = uint16_t(rs - 1);
      if (rs > 1) reach = std::max(reach, last + 1);
      if (c + 1 >= FColCount) StoreColCount(c + 1);
      // A colspan alone does not widen the table: a lone cell with colspan 3 leaves FColCount at 1
      // unless col elements describe more columns. A cell following it lands in column 3 and
      // raises the count to 4 through the check above.
      c = c + cs - 1;
      if (c >= FColCount && c < descs) StoreColCount(c + 1);
      if (cs > 1) SetTableFlag(TTableFlag::tfHasColspans, true);
      if (rs > 1) SetTableFlag(TTableFlag::tfHasRowspans, true);
    }
    if (FColCount < descs) StoreColCount(descs);
    // The row ends: every column right of its last cell that a cell from above
    // still covers is covered one row less, so a row span ends right after its
    // last row whatever the length of the rows beside it. Adds no column.
    for (int32_t j = std::max(c + 1, 0); j < reach; ++j)
      if (pending[size_t(j)] > 0) --pending[size_t(j)];
  }
  // Row spans end at the last row, so nothing is left to cover.
  for (int32_t j = 0; j < reach; ++j)
    if (pending[size_t(j)] > 0)
      throw EAssertionFailed(u"Assertion failure (layout/tables/table_structure.cpp, line " +
                             IntToStr(__LINE__) + u")");
  if (FColCount < descs) StoreColCount(descs);
}

void TTableElement::SetInnerHTML(String Value) {
  // The lists would point at the old children once the base call replaces them, so they are
  // emptied first and built again from the new content.
  ResetStructure();
  TElement::SetInnerHTML(std::move(Value));
  Prepare();
}

void TTableElement::SetOuterHTML(String Value) {
  TElement::SetOuterHTML(std::move(Value));
  Prepare();
}

void TTableElement::ParseAttribute(StringView Name, StringView Value) {
  TElement::ParseAttribute(Name, Value);
  int32_t n = 0;
  if (Name == u"cellspacing") {
    AddVirtualCSS2(u"border-spacing", String(Value) + u"px");
  } else if (Name == u"cellpadding") {
    // Kept as a number and not turned into a style of the table, since it applies to the cells;
    // CellDefaults turns it into padding.
    if (ParseInt(Value, n)) CellPadding = n;
  } else if (Name == u"border") {
    if (Value == u"0") return;
    // A bare attribute reads as its own name.
    if (Value.empty() || Value == Name) n = 1;
    else if (!ParseInt(Value, n)) return;
    // The width serves twice: the lines below give the table itself a solid border, and
    // CellDefaults gives the cells one. With border="3" both become 3px wide.
    CellBorderWidth = n;
    AddVirtualCSS2(u"border-width", IntToStr(n) + u"px");
    AddVirtualCSS2(u"border-style", u"solid");
  } else if (Name == u"bordercolor") {
    AddVirtualCSS2(u"border-color", Value);
  } else if (Name == u"bgcolor") {
    AddVirtualCSS2(u"background-color", Value);
  }
}

TTableRow* TTableElement::Row(int32_t Index) const {
  if (Index < 0 || Index >= int32_t(Header.size() + Body.size()))
    throw ERangeError(u"Table row index out of range");
  if (Index < int32_t(Header.size())) return Header[size_t(Index)];
  return Body[size_t(Index) - Header.size()];
}

// The column comes first, then the row. A bad row throws, while a column without a cell of its own
// in that row gives null.
TTableCell* TTableElement::GetCells(int32_t ACol, int32_t ARow) const {
  if (ARow < 0 || ARow >= FRowCount || ARow >= int32_t(Header.size() + Body.size()))
    throw ERangeError(u"Table row index out of range");
  return Row(ARow)->Cells(ACol);
}

// Null not only for an empty table, but also when the bottom right place belongs to a cell
// spanning down from a higher row, or when the last row is short.
TTableCell* TTableElement::LastCell() const {
  if (FRowCount == 0 || FColCount == 0) return nullptr;
  return GetCells(FColCount - 1, FRowCount - 1);
}

// With one header row, a cell spanning over Col is found. With several, the search goes from the
// lowest row up and takes only a cell that starts exactly at Col, so a wide group heading is not
// returned for the columns it merely covers.
TTableCell* TTableElement::HeaderCell(int32_t Col) const {
  if (Header.empty()) return nullptr;
  if (Header.size() == 1) return Header[0]->Cells(Col);
  for (size_t i = Header.size(); i-- > 0;)
    for (int32_t k = 0; k < Header[i]->Count(); ++k)
      if (auto* c = dynamic_cast<TTableCell*>(Header[i]->Element(k)); c && c->Col == Col) return c;
  return nullptr;
}

// Searches from the last row upwards, since single rows may lack a cell at Col because of a row
// span or a short row.
TTableCell* TTableElement::BodyCell(int32_t Col) const {
  if (Body.empty()) return nullptr;
  for (size_t i = Body.size(); i-- > 0;)
    if (TTableCell* c = Body[i]->Cells(Col)) return c;
  return nullptr;
}

int32_t TTableElement::HeaderHeight() const {
  if (Header.empty()) return 0;
  const float h = Header.back()->OuterRect.Bottom - Header.front()->OuterRect.Top;
  return int32_t(std::lround(h)) - (BorderCollapsed ? 1 : 0);
}

// Replaces the whole style attribute of the body cells covering the column; header rows, and rows
// classed total or group, are left alone. A cell spanning several columns is changed when any of
// them is the one asked for.
void TTableElement::SetColumnStyle(int32_t ColumnIndex, StringView AStyle) {
  for (TTableRow* r : Body) {
    if (r->HasClass(u"total") || r->HasClass(u"group")) continue;
    if (TTableCell* c = r->Cells(ColumnIndex)) {
      c->SetAttribute(u"style", AStyle);
      c->StyleChanged(true);
    }
  }
  StyleChanged(true);
  if (THtDocument* d = Document()) {
    d->Changed = true;
    d->NeedRecalc = true;
    d->NeedRepaint = true;
  }
}

void TTableElement::FastInnerHTML(TFastString& FS) {
  // Adding a row again moves it to the end of the first tbody. Doing so for all rows in Body order
  // makes the tree, which the base call writes out, follow the reordered list.
  if (RowsReordered && !TBodies.empty()) {
    TElement* tb = TBodies.front();
    for (TTableRow* r : Body) tb->Add(r);
  }
  TElement::FastInnerHTML(FS);
}

namespace {

// The cell holding E (E itself when it is one), or null.
const TTableCell* CellOf(const TElement* E) {
  for (; E; E = E->Parent())
    if (auto* c = dynamic_cast<const TTableCell*>(E)) return c;
  return nullptr;
}

}  // namespace

void TTableRow::FastInnerHTML(TFastString& FS) {
  const THtDocument* d = Document();
  if (!d || !d->SelectedHTMLOnly || !d->Selection.CellMode || !Table ||
      !d->Selection.PartiallyInSelection(this)) {
    TElement::FastInnerHTML(FS);
    return;
  }
  // Copying a range of cells keeps the rows from the start cell's row to the end
  // cell's row of the table, with their own tags; the cells decide for themselves.
  const TDocSelection& sel = d->Selection;
  const TTableCell* start = CellOf(sel.RealStartElement());
  const TTableCell* end = CellOf(sel.RealEndElement());
  bool keep = false;
  // With both ends in this table the kept rows lie between them. If only the start is here, all
  // rows from it down are kept; if only the end is here, all rows up to it. A table holding
  // neither end keeps none by this rule.
  if (sel.SingleTable && sel.SelectedTable() == Table) {
    keep = start && end && RowIndex >= start->Row() && RowIndex <= end->Row();
  } else if (start && start->Table() == Table) {
    keep = RowIndex >= start->Row();
  } else if (end && end->Table() == Table) {
    keep = RowIndex <= end->Row();
  }
  if (keep)
    TStyledHTMLNode::FastInnerHTML(FS);
  else
    TElement::FastInnerHTML(FS);
}

void TTableElement::SetColCount(int32_t Value) {
  while (FColCount < Value) {
    const int32_t before = FColCount;
    InsertCol(FColCount, u"\u00A0", u"100");
    // An insertion that added no column would otherwise repeat forever; the deletion loop below
    // has the same guard.
    if (FColCount == before) break;
  }
  while (FColCount > Value && FColCount > 0) {
    const int32_t before = FColCount;
    DeleteCol(FColCount - 1);
    if (FColCount == before) break;
  }
}

void TTableElement::SetRowCount(int32_t Value) {
  while (FRowCount < Value) InsertRow(FRowCount, u"\u00A0");
  while (FRowCount > Value && FRowCount > 0) {
    // Deleting the last row frees the table: stop before touching it again.
    if (FRowCount == 1) {
      DeleteRow(0);
      return;
    }
    DeleteRow(FRowCount - 1);
  }
}

// ---------------------------------------------------------------------------------
// Rows

TTableRow::TTableRow() noexcept = default;

// Looks only at cells that are children of this row. A column covered by a cell spanning down from
// above therefore gives null, while any column within a colspan gives the spanning cell: with Col
// 1 and ColSpan 3, indexes 1 to 3 all find it.
TTableCell* TTableRow::Cells(int32_t Index) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TTableCell*>(Element(i)))
      if (c->Col <= Index && Index <= c->Col + c->ColSpan - 1) return c;
  return nullptr;
}

TTableCell* TTableRow::AddCell(StringView CellHTML) {
  THtDocument* d = Document();
  auto* c = static_cast<TTableCell*>(
      d ? d->CreateElement(u"td").release() : static_cast<TElement*>(new TTableCell()));
  if (!d) c->SetTag(u"td");
  Add(c);
  c->SetInnerHTML(String(CellHTML));
  StyleChanged(true);
  return c;
}

// Both arguments are columns, not child positions. In a row A B C, moving 0 to 2 gives B C A and
// moving 2 to 0 gives C A B. Nothing happens when either column has no cell or one cell spans
// both.
void TTableRow::MoveCell(int32_t Index, int32_t NewIndex) {
  TTableCell* a = Cells(Index);
  TTableCell* b = Cells(NewIndex);
  if (!a || !b || a == b) return;
  // Moving right the cell goes after the one it replaces, moving left before it.
  if (a->ChildIndex() < b->ChildIndex())
    InsertAfter(b, a);
  else
    InsertBefore(b, a);
}

float TTableRow::MaxSpanHeight() const {
  float m = CalcHeight();
  for (float h : SpanHeights) m = std::max(m, h);
  return m;
}

float TTableRow::GetSpanHeight(int32_t Span) const {
  // Span 1 is the row's own height and is not stored, so the list starts at span 2: span 3 is
  // entry 1. Spans never set read as 0.
  const int32_t i = Span - 2;
  return i >= 0 && i < int32_t(SpanHeights.size()) ? SpanHeights[size_t(i)] : 0.0f;
}

void TTableRow::SetSpanHeight(int32_t Span, float Value) {
  if (Span < 2) return;
  // Setting span 4 on an empty list makes three entries, with those for spans 2 and 3 at 0.
  if (int32_t(SpanHeights.size()) < Span - 1) SpanHeights.resize(size_t(Span - 1), 0.0f);
  SpanHeights[size_t(Span - 2)] = Value;
}

bool TTableRow::CalcStyle(TCSSStyleSheet& Styles) {
  // (A row styled for the first time has no display to change from.)
  const TBaseElementStyle* before = FStyled ? BaseStyle() : nullptr;
  const TDisplayStyle was = before ? before->Display() : TDisplayStyle::dsTableRow;
  FStyled = true;
  const bool r = TElement::CalcStyle(Styles);
  if (!Table) {
    if (auto* t = dynamic_cast<TTableElement*>(Parent()))
      Table = t;
    else if (Parent())
      Table = dynamic_cast<TTableElement*>(Parent()->Parent());
  }
  TBaseElementStyle* s = BaseStyle();
  if (!s) return r;
  if (!Table) {
    if (s->Display() != TDisplayStyle::dsNone) s->SetDisplay(TDisplayStyle::dsBlock);
    return r;
  }
  if (s->Display() != TDisplayStyle::dsNone) s->SetDisplay(TDisplayStyle::dsTableRow);
  // Hiding or showing a row changes which rows belong to the grid, so the table has to be prepared
  // again. A first styling compares with table-row, so a row that starts out hidden sets the flag
  // as well.
  if (s->Display() != was) Table->SetTableFlag(TTableFlag::tfNeedPrepare, true);
  return r;
}

// ---------------------------------------------------------------------------------
// Cells

TTableCell::TTableCell() noexcept = default;

TTableRow* TTableCell::ParentRow() const {
  TElement* p = Parent();
  return p && p->IsTableRowElement() ? static_cast<TTableRow*>(p) : nullptr;
}

TTableElement* TTableCell::Table() const {
  // The row's pointer is quick but set only once the table was prepared or the row styled; before
  // that the search goes up the tree.
  if (TTableRow* r = ParentRow(); r && r->Table) return r->Table;
  return dynamic_cast<TTableElement*>(UpTo(u"table"));
}

int32_t TTableCell::Row() const {
  TTableRow* r = ParentRow();
  return r ? r->RowIndex : 0;
}

// Zero, negative or unreadable values count as 1. For example, with rows 0 to 2 in a tbody and row
// 3 in the tfoot, a rowspan of 4 in row 1 is first cut to 3 by the table's end, then to 2 because
// row 3 has another parent.
int32_t TTableCell::RowSpanIn(const TTableRow* Row) const {
  int32_t v = 1;
  if (!ParseInt(GetAttribute(u"rowspan"), v) || v < 1) v = 1;
  if (Row && Row->Table) v = std::max(1, std::min(v, Row->Table->RowCount() - Row->RowIndex));
  // A span ends with its row group: the rows of a body do not reach into its
  // footer.
  if (v > 1 && Row && Row->Table && Row->Parent() && Row->Parent() != Row->Table) {
    int32_t n = 1;
    while (n < v && Row->RowIndex + n < Row->Table->RowCount()) {
      const TTableRow* next = Row->Table->Row(Row->RowIndex + n);
      if (!next || next->Parent() != Row->Parent()) break;
      ++n;
    }
    v = n;
  }
  return v;
}

TTableCell* TTableCell::NextRowCell() const {
  for (TElement* e = Next(); e; e = e->Next())
    if (auto* c = dynamic_cast<TTableCell*>(e)) return c;
  return nullptr;
}

TTableCell* TTableCell::PreviousRowCell() const {
  for (TElement* e = Previous(); e; e = e->Previous())
    if (auto* c = dynamic_cast<TTableCell*>(e)) return c;
  return nullptr;
}

// After the last cell of a row it goes on with column 0 of the next row. That is null when a row
// span from above covers column 0, so null does not always mean the end of the table.
TTableCell* TTableCell::NextCell() const {
  if (TTableCell* c = NextRowCell()) return c;
  TTableElement* t = Table();
  const int32_t r = Row() + 1;
  if (!t || r >= t->RowCount()) return nullptr;
  return t->Row(r)->Cells(0);
}

// The mirror of NextCell: it goes on with the last column of the row above, and gives null when
// that row has no cell of its own there.
TTableCell* TTableCell::PreviousCell() const {
  if (TTableCell* c = PreviousRowCell()) return c;
  TTableElement* t = Table();
  const int32_t r = Row() - 1;
  if (!t || r < 0) return nullptr;
  return t->Row(r)->Cells(t->ColCount() - 1);
}

void TTableCell::ParseAttribute(StringView Name, StringView Value) {
  TElement::ParseAttribute(Name, Value);
  int32_t n = 0;
  if (Name == u"colspan") {
    // colspan="0" becomes 1 and colspan="5000" becomes 1024; text that is no number leaves ColSpan
    // unchanged.
    if (ParseInt(Value, n)) ColSpan = uint16_t(std::clamp(n, 1, kMaxColSpan));
  } else if (Name == u"bgcolor") {
    AddVirtualCSS2(u"background-color", Value);
  }
}

THAlign TTableCell::DefaultTextAlign() const {
  if (Tag() == u"th") return THAlign::thCenter;
  return TElement::DefaultTextAlign();
}

uint32_t TTableCell::DefaultBorderColor() const {
  // The table's top border colour stands for all four sides, and only when its style declares one.
  if (TTableElement* t = Table())
    if (const TBaseElementStyle* s = t->BaseStyle();
        s && s->Declares(TCSSProperty::cspBorderTopColor))
      return s->BorderTopColor();
  return TElement::DefaultBorderColor();
}

std::shared_ptr<const TCSSStyleSheet> TTableElement::CellDefaults() {
  if (CellPadding == 0 && CellBorderWidth == 0) return nullptr;
  // One sheet is shared by all cells and built again only when the padding or the border width
  // differs from the values it was made for. A padding of 4 and a border of 1 give, for the top
  // side, padding-top:4px;border-top-width:1px;border-top-style:solid.
  if (FCellDefaults && FCellDefaultsPadding == CellPadding && FCellDefaultsBorder == CellBorderWidth)
    return FCellDefaults;
  String css;
  for (const char16_t* side : {u"top", u"right", u"bottom", u"left"}) {
    if (CellPadding != 0) css += u"padding-" + String(side) + u":" + IntToStr(CellPadding) + u"px;";
    if (CellBorderWidth != 0)
      css += u"border-" + String(side) + u"-width:" + IntToStr(CellBorderWidth) + u"px;border-" +
             String(side) + u"-style:solid;";
  }
  auto sheet = std::make_shared<TCSSStyleSheet>();
  sheet->ParseValues(css, 0);
  FCellDefaults = std::move(sheet);
  FCellDefaultsPadding = CellPadding;
  FCellDefaultsBorder = CellBorderWidth;
  return FCellDefaults;
}

void TTableCell::AddMarkupDefaults(TCSSWeightList& Rules) {
  using P = TCSSProperty;
  TTableElement* t = Table();
  std::shared_ptr<const TCSSStyleSheet> sheet = t ? t->CellDefaults() : nullptr;
  // The cell holds its own share of the sheet, so the sheet outlives the table's switch to a newly
  // built one.
  FDefaults = sheet;
  if (!sheet) return;
  // Per side: whether a rule sets its padding, and its border (the side's
  // shorthand or line style; a width alone leaves the side to the default's style).
  struct TSide {
    P Padding, Border, BorderStyle, BorderWidth;
  };
  static constexpr TSide kSides[4] = {
      {P::cspPaddingTop, P::cspBorderTop, P::cspBorderTopStyle, P::cspBorderTopWidth},
      {P::cspPaddingRight, P::cspBorderRight, P::cspBorderRightStyle, P::cspBorderRightWidth},
      {P::cspPaddingBottom, P::cspBorderBottom, P::cspBorderBottomStyle, P::cspBorderBottomWidth},
      {P::cspPaddingLeft, P::cspBorderLeft, P::cspBorderLeftStyle, P::cspBorderLeftWidth}};
  bool padded[4] = {}, bordered[4] = {};
  for (const TCSSWeightList::TItem& item : Rules.Items()) {
    const P p = item.FObject->Prop();
    for (int i = 0; i < 4; ++i) {
      padded[i] = padded[i] || p == P::cspPadding || p == kSides[i].Padding;
      bordered[i] = bordered[i] || p == P::cspBorder || p == P::cspBorderStyle ||
                    p == kSides[i].Border || p == kSides[i].BorderStyle;
    }
  }
  TCSSWeightList defaults;
  sheet->GetAllSelectors(defaults);
  // Each side is decided by itself. A rule that sets only border-top-width:5px does not count as
  // bordering the top, so the default width and solid style are both added; ranked lowest, the
  // default width loses to the 5px and the style remains.
  for (const TCSSWeightList::TItem& item : defaults.Items()) {
    const P p = item.FObject->Prop();
    for (int i = 0; i < 4; ++i)
      if ((p == kSides[i].Padding && !padded[i]) ||
          ((p == kSides[i].BorderStyle || p == kSides[i].BorderWidth) && !bordered[i]))
        // Below every rule: the first of the weakest.
        Rules.AddValue(0, INT32_MIN, item.FObject);
  }
}

bool TTableCell::CalcStyle(TCSSStyleSheet& Styles) {
  const bool r = TElement::CalcStyle(Styles);
  TBaseElementStyle* s = BaseStyle();
  if (!s) return r;
  // Margins do not apply to table cells, so whatever the base call computed is cleared.
  MarginLeft = MarginRight = MarginTop = MarginBottom = 0;
  if (!Table()) {
    if (s->Display() != TDisplayStyle::dsNone) s->SetDisplay(TDisplayStyle::dsBlock);
  } else if (Tag() == u"desc") {
    // A cell of a grouped column stays hidden.
    s->SetDisplay(TDisplayStyle::dsNone);
  } else if (s->Display() != TDisplayStyle::dsNone) {
    s->SetDisplay(TDisplayStyle::dsTableCell);
  }
  return r;
}

// Merge or split across columns.
void TTableCell::SetColSpan(int32_t Value) {
  TTableElement* t = Table();
  if (!t) return;
  // The span cannot reach past the last column: in a table of 4 columns, a cell in column 2 gets
  // at most 2.
  const int32_t n = std::min(Value, t->ColCount() - Col);
  if (n <= 0 || n == ColSpan) return;
  THtDocument* d = Document();
  const int32_t rs = RowSpan();
  if (n > ColSpan) {
    for (int32_t r = Row(); r < Row() + rs && r < t->RowCount(); ++r) {
      TTableRow* row = t->Row(r);
      TTableCell* N = row->Cells(Col + ColSpan);
      if (!N || N == this) continue;
      // Columns still to be taken in this row. Growing from 1 to 3 gives 2: a neighbour of width 1
      // is absorbed and leaves 1, then one of width 3 is only narrowed to 2 and the row is done.
      int32_t m = n - ColSpan;
      while (N && m > 0) {
        if (N->ColSpan > m) {
          N->ColSpan = uint16_t(N->ColSpan - m);
          N->SetAttribute(u"colspan", IntToStr(N->ColSpan));
          break;
        }
        // Fetched before N is deleted, since it is reached through N.
        TTableCell* next = N->NextRowCell();
        if (N->Count() > 0 && d) {
          if (auto* last = dynamic_cast<TTextElement*>(Last() != this ? Element(Count() - 1) : nullptr))
            last->SetContent(String(last->Content().View()) + u" ");
          Add(d->CreateElement(u"br").release());
          while (N->Count() > 0) Add(N->Element(0));
        }
        m -= N->ColSpan;
        t->DeleteElement(N);
        N = next;
      }
    }
  } else {
    for (int32_t k = 0; k < ColSpan - n; ++k) {
      for (int32_t r = Row(); r < Row() + rs && r < t->RowCount(); ++r) {
        TTableRow* row = t->Row(r);
        std::unique_ptr<TElement> made = d ? d->CreateElement(Tag()) : nullptr;
        if (!made) return;
        TElement* c = made.release();
        if (row == ParentRow()) {
          row->InsertAfter(this, c);
        } else {
          // This cell is not a child of the lower rows it spans, so the place there is found
          // through the cell covering the column to its left.
          TTableCell* left = Col > 0 ? row->Cells(Col - 1) : nullptr;
          row->InsertAfter(left, c);
        }
        if (HasAttribute(u"style")) c->SetAttribute(u"style", GetAttribute(u"style"));
        c->Add(d->CreateTextNode(u"\u00A0").release());
      }
    }
  }
  // Set only now, because the lookups and counts above work with the old width.
  ColSpan = uint16_t(n);
  SetSpanAttr(this, u"colspan", n);
  t->AfterEdit();
}

// Merge or split across rows.
void TTableCell::SetRowSpan(int32_t Value) {
  TTableElement* t = Table();
  if (!t) return;
  int32_t n = std::min(Value, t->RowCount() - Row());
  const int32_t cur = RowSpan();
  if (n <= 0 || n == cur) return;
  THtDocument* d = Document();
  int32_t delta = n - cur;
  if (delta < 0) {
    for (int32_t k = 0; k < -delta; ++k) {
      // Works upwards from the lowest covered row: shrinking from 3 to 1 fills the second row
      // below the cell's own, then the first. Each new cell takes this cell's colspan, so the row
      // is filled over the full width.
      TTableRow* row = t->Row(Row() + cur - 1 - k);
      std::unique_ptr<TElement> made = d ? d->CreateElement(u"td") : nullptr;
      if (!made) return;
      TElement* c = made.release();
      TTableCell* left = Col > 0 ? row->Cells(Col - 1) : nullptr;
      row->InsertAfter(left, c);
      if (HasAttribute(u"style")) c->SetAttribute(u"style", GetAttribute(u"style"));
      if (ColSpan > 1) {
        c->SetAttribute(u"colspan", IntToStr(ColSpan));
        static_cast<TTableCell*>(c)->ColSpan = ColSpan;
      }
    }
  } else {
    // Checked for all rows before anything changes: a cell of another width would leave the merged
    // area ragged, so the call then ends with the table untouched.
    for (int32_t r = Row() + cur; r < Row() + n; ++r) {
      TTableCell* k = t->Row(r)->Cells(Col);
      if (k && k->ColSpan != ColSpan) return;
    }
    if (Col == 0 && ColSpan >= t->ColCount()) {
      // Spanning every column: the rows below go instead.
      const int32_t first = Row() + 1;
      // The same index is used each time because the following rows move up. With the cell in row
      // 1 and n at 3, row 2 is deleted twice; the contents of these rows are not taken over.
      for (int32_t k = 0; k < n - 1; ++k) t->DeleteRow(first);
      n = 1;
    } else {
      int32_t r = Row() + cur;
      while (r < Row() + n) {
        TTableCell* K = t->Row(r)->Cells(Col);
        if (!K) break;
        // Read before K is deleted, as it decides both how much of delta is used up and how far r
        // jumps. Growing from 1 to 4 gives a delta of 3: a cell spanning 2 rows leaves 1 and skips
        // two rows, then a cell of span 1 brings it to 0.
        const int32_t ks = K->RowSpan();
        if (delta < ks) {
          K->SetAttribute(u"rowspan", IntToStr(ks - delta));
          break;
        }
        delta -= ks;
        if (K->Count() > 0 && d) {
          Add(d->CreateElement(u"br").release());
          while (K->Count() > 0) Add(K->Element(0));
        }
        t->DeleteElement(K);
        r += ks;
      }
    }
  }
  SetSpanAttr(this, u"rowspan", n);
  t->AfterEdit();
}

}  // namespace ht
