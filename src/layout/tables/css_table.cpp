// Tables made of elements displayed as table parts: a div displayed as a
// table, a row standing without a table, a box holding cells and no blocks.
//
// Such elements are not of the table classes (those are made by the tags
// "table", "tr", "td" and "th"); the missing parts are supplied as anonymous
// table objects would be: cells directly in a table make a row, a row or a
// run of cells without a table makes one; text in a table stands in a cell of
// its own (its runs broken into lines in the table's flow, in the cell's
// column), text beside cells in a box that is no table in lines before and
// after their table, as wide as the box. The table lays its rows and cells
// out itself, as the table classes do: columns from the cells' content widths
// and declared widths, every cell of a row as high as the row, the content of
// a cell placed by its vertical alignment (baseline as middle, as in the
// table classes). Cells are inline-block boxes of the element model
// (efTableCell); there are no column or row spans.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/tables/table_element.h"

namespace ht {

using D = TDisplayStyle;
using SF = TCSSSizeFlag;
using EF = TElementFlag;

namespace {

bool OutOfFlow(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

bool IsCell(const TElement* E) {
  return Displayed(E) && E->Flags.contains(EF::efTableCell) && !OutOfFlow(E);
}

bool IsTableClass(const TElement* E) {
  return E->IsTableElement() || E->IsTableRowElement() || E->IsTableCellElement();
}

D DisplayOfBox(const TElement* E) {
  return E->BaseStyle()->Display();
}

// Text that shows nothing between cells and rows.
bool BlankText(const TElement* E) {
  return E->IsText() && BlankString(E->Content().View());
}

struct TRowParts {
  TElement* Row = nullptr;    // the row element; null for the row cells make by themselves
  TElement* Group = nullptr;  // the row group holding the row, if any
  std::vector<TElement*> Cells;
  // Per cell: for an anonymous cell (a null entry of Cells), the first and the
  // last child of the table it holds (inline content standing among cells).
  std::vector<std::pair<int32_t, int32_t>> Anon;
  // A box of the table that is no table part (a caption, say): it stands as
  // a row of its own, as wide as the rows.
  TElement* Block = nullptr;
  // Lines of the inline content of a box holding cells, outside their table:
  // its children LinesFrom .. LinesTo, as wide as the box (-1: none).
  int32_t LinesFrom = -1, LinesTo = -1;
};

void AddCellsOf(TElement* Row, TRowParts& R) {
  for (int32_t i = 0; i < Row->Count(); ++i)
    if (TElement* c = Row->Element(i); IsCell(c)) {
      R.Cells.push_back(c);
      R.Anon.emplace_back(-1, -1);
    }
}

// Inline content of a table box: text that shows, or an inline-level box in
// the flow that is no cell.
bool InlineContent(const TElement* E) {
  if (!E) return false;
  if (E->IsText()) return !BlankString(E->Content().View());
  return Displayed(E) && !OutOfFlow(E) && !IsCell(E) && IsInlineLevelDisplay(E->BaseStyle()->Display());
}

// E holds text or a box that shows (blank text and boxes out of the flow aside).
bool ShowsContent(const TElement* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    const TElement* c = E->Element(i);
    if (!c || BlankText(c)) continue;
    if (c->IsText() || (Displayed(c) && !OutOfFlow(c))) return true;
  }
  return false;
}

// The rows of the table T, in order.
std::vector<TRowParts> RowsOf(TElement* T) {
  std::vector<TRowParts> rows;
  if (DisplayOfBox(T) == D::dsTableRow) {
    rows.emplace_back();
    AddCellsOf(T, rows.back());
    return rows;
  }
  bool cellRun = false;
  for (int32_t i = 0; i < T->Count(); ++i) {
    TElement* c = T->Element(i);
    // Inline content among the cells (or alone in a row) is held by an
    // anonymous cell: the run of it up to the next table part.
    if (InlineContent(c)) {
      int32_t last = i;
      for (int32_t k = i + 1; k < T->Count(); ++k) {
        const TElement* n = T->Element(k);
        if (InlineContent(n)) last = k;
        else if (!(n && (BlankText(n) || (!n->IsText() && (!Displayed(n) || OutOfFlow(n))))))
          break;
      }
      if (!OneOf(DisplayOfBox(T), {D::dsTable, D::dsInlineTable})) {
        // In a box that is no table the cells' table is a block among lines.
        rows.emplace_back();
        rows.back().LinesFrom = i;
        rows.back().LinesTo = last;
        cellRun = false;
        i = last;
        continue;
      }
      if (!cellRun) rows.emplace_back();
      rows.back().Cells.push_back(nullptr);
      rows.back().Anon.emplace_back(i, last);
      cellRun = true;
      i = last;
      continue;
    }
    if (!c || c->IsText()) continue;
    if (!Displayed(c) || OutOfFlow(c)) continue;
    if (IsCell(c)) {
      if (!cellRun) rows.emplace_back();
      rows.back().Cells.push_back(c);
      rows.back().Anon.emplace_back(-1, -1);
      cellRun = true;
      continue;
    }
    cellRun = false;
    const D d = DisplayOfBox(c);
    if (d == D::dsTableRow) {
      rows.emplace_back();
      rows.back().Row = c;
      AddCellsOf(c, rows.back());
      // A row of no cells that shows content holds it in one anonymous cell
      // across the row: it stands as a block of its own.
      if (rows.back().Cells.empty() && ShowsContent(c)) {
        rows.back().Row = nullptr;
        rows.back().Block = c;
      }
    } else if (d == D::dsTableRowGroup) {
      for (int32_t k = 0; k < c->Count(); ++k) {
        TElement* r = c->Element(k);
        if (!r || r->IsText() || !Displayed(r) || DisplayOfBox(r) != D::dsTableRow) continue;
        rows.emplace_back();
        rows.back().Row = r;
        rows.back().Group = c;
        AddCellsOf(r, rows.back());
      }
    } else if (!IsInlineLevelDisplay(d)) {
      rows.emplace_back();
      rows.back().Block = c;
    }
  }
  return rows;
}

// A cell's horizontal padding and borders.
float CellExtraX(const TElement* C) {
  return C->InnerDeltaX() + C->BorderLeft + C->BorderRight;
}

// The border box a cell's declared width W in pixels gives it: W itself with
// box-sizing: border-box, else W and the cell's padding and borders.
float DeclaredCellWidth(const TElement* C, const TMeasure& W) {
  return C->BaseStyle()->BoxSizing() == TBoxSizing::bsBorderbox ? W.ToPixels()
                                                                 : W.ToPixels() + CellExtraX(C);
}

// The offset of a cell's content from the top of its content box.
float AlignedOffset(const TElement* Cell, float Room) {
  if (Room <= 0) return 0;
  switch (Cell->BaseStyle()->VerticalAlign()) {
    case TVAlign::vaTop:
      return 0;
    case TVAlign::vaBottom:
      return Room;
    case TVAlign::vaBaseLine:
    case TVAlign::vaMiddle:
      return Room / 2;
    default:
      return 0;
  }
}

// The whole of a flow is drawn and printed at once.
void ShowWholeFlow(TElement* E, float Width, float Height) {
  if (!E->SelfFlow) return;
  E->SelfFlow->ContentRect = TRectF{0, 0, Width, Height};
  E->SelfFlow->FirstBlocktoPrint = E->SelfFlow->FirstBlock;
  E->SelfFlow->LastBlocktoPrint = nullptr;
}

// Whether run B lies in one of T's children From .. To.
bool RunInChildren(const TElement* T, const THtLineBlock* B, int32_t From, int32_t To) {
  const THtNode* n = B->E;
  while (n && n->Parent() != T) n = n->Parent();
  if (!n) return false;
  for (int32_t i = std::max(0, From); i <= To && i < T->Count(); ++i)
    if (T->Element(i) == n) return true;
  return false;
}

// An anonymous cell of the table T: the runs of T's children From .. To in
// T's flow, broken into lines of its own.
struct TAnonCell {
  TElement* T;
  THtLineBlock* First = nullptr;
  THtLineBlock* Last = nullptr;
  TAnonCell(TElement* AT, int32_t From, int32_t To) : T(AT) {
    TFlow* f = T->SelfFlow.get();
    if (!f) return;
    for (THtLineBlock* b = f->FirstBlock; b; b = b == f->LastBlock ? nullptr : b->NextBlock()) {
      if (!RunInChildren(T, b, From, To)) continue;
      if (!First) First = b;
      Last = b;
    }
  }
  // Lays the runs out in lines of width W (the table's content box the room);
  // answers the height of the lines, and in Widest the right end of the widest.
  float Lay(float W, float& Widest) {
    Widest = 0;
    TFlow* f = T->SelfFlow.get();
    if (!f || !First) return 0;
    THtLineBlock* const first = f->FirstBlock;
    THtLineBlock* const last = f->LastBlock;
    const float width = T->InnerWidth;
    f->FirstBlock = First;
    f->LastBlock = Last;
    T->InnerWidth = W;
    f->BeforeCalcLayout();
    f->CalcLines();
    const float height = f->ContentBottom;
    for (THtLineBlock* b = First; b; b = b == Last ? nullptr : b->NextBlock())
      if (!b->IsHidden() && b->Line >= 0) Widest = std::max(Widest, b->Left + std::max(0.0f, b->LogicalWidth));
    f->FirstBlock = first;
    f->LastBlock = last;
    // (The table's flow keeps no lines: its runs are drawn where they stand.)
    f->Lines.assign(1, THtLineInfo{});
    f->Line = 0;
    T->InnerWidth = width;
    return height;
  }
  // Moves the lines laid out last by (Dx, Dy).
  void Move(float Dx, float Dy) {
    for (THtLineBlock* b = First; b; b = b == Last ? nullptr : b->NextBlock()) {
      b->Left += Dx;
      b->Top += Dy;
      if (!b->IsText() && !b->IsInlineMarker() && b->E) b->E->OffsetRects(Dx, Dy);
    }
  }
};

// The spacing between the cells of the table T: its own border-spacing, else
// the one it inherits from the nearest box that declares it (a table element's
// 2 pixels when it declares none); none when its borders collapse.
void CellSpacingOf(const TElement* T, float& HS, float& VS) {
  HS = VS = 0;
  const TBaseElementStyle* s = T->BaseStyle();
  if (!s || s->BorderCollapse() == TBorderCollapse::bcCollapse) return;
  const TBaseElementStyle* spacingStyle = nullptr;
  bool tableDefault = false;
  for (const TElement* a = T; a && !spacingStyle && !tableDefault; a = a->Parent()) {
    const TBaseElementStyle* as = a->IsText() ? nullptr : a->BaseStyle();
    if (!as) break;
    if (as->Declares(TCSSProperty::cspBorderSpacing))
      spacingStyle = as;
    else
      tableDefault = a != T && a->IsTableElement();
  }
  if (spacingStyle) {
    HS = float(RoundHalfEven(spacingStyle->BorderSpacingX().ToPixels()));
    VS = float(RoundHalfEven(spacingStyle->BorderSpacingY().ToPixels()));
  } else if (tableDefault) {
    HS = VS = 2;
  }
}

}  // namespace

bool IsCSSTableBox(const TElement* E) {
  if (!E || E->IsText() || !E->Parent() || E->IsReplacedElement() || IsTableClass(E)) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const D d = s->Display();
  if (d == D::dsTable || d == D::dsInlineTable) {
    // A table of no table parts holds one anonymous cell with all its content:
    // it is laid out as its own flow, as wide as that content wants.
    for (int32_t i = 0; i < E->Count(); ++i) {
      const TElement* c = E->Element(i);
      if (!c || c->IsText() || !Displayed(c) || OutOfFlow(c)) continue;
      if (IsCell(c) || OneOf(DisplayOfBox(c), {D::dsTableRow, D::dsTableRowGroup})) return true;
    }
    return false;
  }
  if (d == D::dsTableRow) {
    // A row of a table is laid out by its table.
    const TElement* p = E->Parent();
    const TBaseElementStyle* ps = p ? p->BaseStyle() : nullptr;
    if (ps && OneOf(ps->Display(), {D::dsTable, D::dsInlineTable, D::dsTableRowGroup}) &&
        !IsTableClass(p))
      return false;
    // A row of no cells holds one anonymous cell with all its content, as a
    // table of no table parts does.
    for (int32_t i = 0; i < E->Count(); ++i)
      if (const TElement* c = E->Element(i); c && IsCell(c)) return true;
    return false;
  }
  if (d != D::dsBlock && d != D::dsInlineBlock) return false;
  // A box holding cells and nothing else shown (a cell is no inline box: a box
  // with only texts and inline elements below it holds none).
  if (E->InlineSubtree()) return false;
  bool cells = false;
  for (int32_t i = 0; i < E->Count(); ++i) {
    const TElement* c = E->Element(i);
    if (!c) continue;
    // (Inline content beside the cells stands in lines before and after their
    // table.)
    if (c->IsText() || InlineContent(c)) continue;
    if (!Displayed(c) || OutOfFlow(c)) continue;
    if (!IsCell(c)) return false;
    cells = true;
  }
  return cells;
}

bool IsCSSTableOfContent(const TElement* E) {
  if (!E || E->IsText() || !E->Parent() || E->IsReplacedElement() || IsTableClass(E)) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  return s && OneOf(s->Display(), {D::dsTable, D::dsInlineTable}) && !IsCSSTableBox(E);
}

void CSSTableInset(const TElement* E, float& X, float& Y) {
  X = Y = 0;
  if (IsCSSTableOfContent(E)) CellSpacingOf(E, X, Y);
}

void AddCSSTableInset(TElement* E) {
  float x, y;
  CSSTableInset(E, x, y);
  if (x == 0 && y == 0) return;
  E->BaseStyle()->GeneralProps.include(TCSSGeneralProperty::cgPadding);
  E->FPaddingLeft += x;
  E->FPaddingRight += x;
  E->PaddingTop += y;
  E->PaddingBottom += y;
}

bool LayoutCSSTable(TElement* T) {
  const TBaseElementStyle* s = T->BaseStyle();
  TElement* container = FlowContainer(T);
  const D d = s->Display();
  const bool tableBox = d == D::dsTable || d == D::dsInlineTable || d == D::dsTableRow;
  // The table's own box: a box holding cells keeps its width and holds the
  // table; a table (or a row standing for one) is the table.
  if (!tableBox && InFlowBlockBox(T)) ResolveBlockSize(T);
  T->VDelta = 0;
  const float available = tableBox ? (container ? ColumnInnerWidth(container) : T->InnerWidth) -
                                         T->InnerDeltaX() - T->OuterDeltaX()
                                   : T->InnerWidth;
  float given = -1;  // the table's content width when its style gives one
  if (tableBox) {
    const TMeasure w = s->Width();
    if (!w.GetAuto()) {
      const float base = container ? ColumnInnerWidth(container) : T->InnerWidth;
      float px = w.PixelsOf(base);
      if (s->BoxSizing() == TBoxSizing::bsBorderbox)
        px -= T->InnerDeltaX() + T->BorderLeft + T->BorderRight;
      given = std::clamp(std::max(0.0f, px), T->MinWidth(), std::max(T->MinWidth(), T->MaxWidth()));
    }
  }
  // Spacing between the cells: the table's own border-spacing (none when its
  // borders collapse); the table made for the cells of a box takes the box's
  // (border-spacing is inherited), the one made for a row none.
  // (Inherited from the nearest box that declares it, a lone cell made a table
  // taking its parent's; a table element's own is 2 pixels when it declares
  // none.)
  float hs = 0, vs = 0;
  if (d != D::dsTableRow) CellSpacingOf(T, hs, vs);

  std::vector<TRowParts> rows = RowsOf(T);
  size_t count = 0;
  for (const TRowParts& r : rows) count = std::max(count, r.Cells.size());
  std::vector<TColumnShare> cols(count);
  for (const TRowParts& r : rows)
    for (size_t j = 0; j < r.Cells.size(); ++j) {
      TElement* c = r.Cells[j];
      TColumnShare& col = cols[j];
      if (!c) {
        // An anonymous cell: as narrow as its widest word, as wide as its lines unbroken.
        TAnonCell a(T, r.Anon[j].first, r.Anon[j].second);
        float widest = 0, narrowest = 0;
        a.Lay(1.0e6f, widest);
        a.Lay(0, narrowest);
        col.Min = std::max(col.Min, narrowest);
        if (!col.Fixed) col.Max = std::max(col.Max, widest);
        continue;
      }
      const float extra = CellExtraX(c);
      const TBaseElementStyle* cs = c->BaseStyle();
      const TMeasure w = cs->Width();
      if (!w.GetAuto() && w.MUnit() == TMeasureUnit::muPercent) {
        col.Percent = std::max(col.Percent, w.Value());
      } else if (!w.GetAuto() && !w.Relative()) {
        // The widest width its cells declare (Max of a Fixed column).
        col.Max = std::max(col.Fixed ? col.Max : 0.0f, DeclaredCellWidth(c, w));
        col.Fixed = true;
      }
      col.Min = std::max(col.Min, c->MinContentWidth() + extra);
      const bool declared = !w.GetAuto() && !w.Relative() && w.MUnit() != TMeasureUnit::muPercent;
      if (!col.Fixed && !declared) col.Max = std::max(col.Max, c->MaxContentWidth() + extra);
    }
  // A table of fixed layout and a given width takes its columns from its first
  // row: a cell's declared width (or percentage of the table) sets its column,
  // the columns left share the rest equally; the cells' content counts for nothing.
  const bool fixedLayout =
      tableBox && given >= 0 && !cols.empty() && s->TableLayout() == TCSSTableLayout::tlFixed;
  if (fixedLayout) {
    const float spacingX = float(cols.size() + 1) * hs;
    const float roomX = std::max(0.0f, given - spacingX);
    std::vector<float> widths(cols.size(), -1);
    const TRowParts* first = nullptr;
    for (const TRowParts& r : rows)
      if (!r.Block) {
        first = &r;
        break;
      }
    float taken = 0;
    size_t open = cols.size();
    if (first)
      for (size_t j = 0; j < first->Cells.size(); ++j) {
        const TElement* c = first->Cells[j];
        if (!c) continue;
        const TBaseElementStyle* cs = c->BaseStyle();
        const TMeasure w = cs->Width();
        if (w.GetAuto()) continue;
        float px;
        if (w.MUnit() == TMeasureUnit::muPercent)
          px = w.Value() * roomX / 100;
        else if (!w.Relative())
          px = DeclaredCellWidth(c, w);
        else
          continue;
        widths[j] = std::max(px, CellExtraX(c));
        taken += widths[j];
        --open;
      }
    const float share = open > 0 ? std::max(0.0f, roomX - taken) / float(open) : 0;
    for (size_t j = 0; j < cols.size(); ++j) {
      const float w = widths[j] >= 0 ? widths[j] : share;
      cols[j].Min = cols[j].Max = w;
      cols[j].Fixed = true;
      cols[j].Percent = 0;
    }
  }
  for (TColumnShare& c : cols) c.Max = std::max(c.Max, c.Min);
  const float spacing = float(cols.size() + 1) * hs;
  float minSum = 0;
  for (const TColumnShare& c : cols) minSum += c.Min;
  // The room of the columns: a given width, else as wide as the columns want
  // within the room there is (all of it where percentages claim the whole
  // table), never narrower than their minimums.
  // A block standing as a row spans the columns: its content widths count
  // as a cell's spanning them all would (without any cell, they are the table's).
  float blockMin = 0, blockMax = 0;
  for (const TRowParts& r : rows)
    if (const TElement* b = r.Block) {
      const float around = b->InnerDeltaX() + b->OuterDeltaX();
      blockMin = std::max(blockMin, b->MinContentWidth() + around);
      blockMax = std::max(blockMax, b->MaxContentWidth() + around);
    }
  const float between = cols.empty() ? 2 * hs : float(cols.size() - 1) * hs;
  bool unbounded = false;
  const float preferred = std::max(ColumnsPreferredWidth(cols, unbounded), blockMax - between);
  float room = given >= 0
                   ? given - spacing
                   : (unbounded ? available - spacing : std::min(available - spacing, preferred));
  room = std::max({room, minSum, blockMin - between});
  ShareColumnWidths(cols.data(), cols.data() + cols.size(), room);
  float columns = 0;
  for (const TColumnShare& c : cols) columns += c.Width;
  const float tableWidth =
      cols.empty()
          ? (blockMax > 0 || blockMin > 0 ? std::max(0.0f, room) + 2 * hs : std::max(0.0f, given))
          : columns + spacing;
  if (tableBox) {
    T->InnerWidth = std::max(0.0f, tableWidth);
    T->SizeFlags.include(SF::sfDefiniteWidth);
    // Auto side margins share the room a block-level table leaves beside the
    // container's floats.
    const bool leftAuto = s->MarginLeft().GetAuto(), rightAuto = s->MarginRight().GetAuto();
    if (d != D::dsInlineTable && container && (leftAuto || rightAuto)) {
      const float rest = (container->FloatMap() ? RoomBesideFloats(T, container)
                                                : ColumnInnerWidth(container)) -
                         T->InnerWidth - T->InnerDeltaX() - T->BorderLeft - T->BorderRight;
      if (leftAuto && rightAuto)
        T->MarginLeft = T->MarginRight = std::max(0.0f, rest / 2);
      else if (leftAuto)
        T->MarginLeft = std::max(0.0f, rest - T->MarginRight);
      else
        T->MarginRight = std::max(0.0f, rest - T->MarginLeft);
      T->MarkMarginsUsed();
    }
  }

  // The rows, each as high as its highest cell.
  bool result = false;
  // (A table of cells begins with its spacing where lines stood before it.)
  const auto tableStarts = [&](size_t I) { return I == 0 || rows[I - 1].LinesFrom >= 0; };
  float y = 0;
  TElement* group = nullptr;
  float groupTop = 0;
  // Rows and row groups span the table's content box between the spacing at
  // its sides.
  const float rowWidth = std::max(0.0f, tableWidth - 2 * hs);
  auto closeGroup = [&](float Bottom) {
    if (!group) return;
    group->OuterRect = TRectF{hs, groupTop, hs + rowWidth, Bottom};
    group->CalcRects();
    ShowWholeFlow(group, rowWidth, Bottom - groupTop);
    group = nullptr;
  };
  // First each row's height: its highest cell's (a block standing as a row:
  // its own), the cells laid out in their columns.
  std::vector<float> rowHeights(rows.size(), 0);
  std::vector<std::vector<float>> contentHeights(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    TRowParts& r = rows[i];
    if (r.LinesFrom >= 0) {
      TAnonCell a(T, r.LinesFrom, r.LinesTo);
      float widest = 0;
      rowHeights[i] = a.Lay(T->InnerWidth, widest);
      y += rowHeights[i];
      continue;
    }
    if (tableStarts(i)) y += vs;
    if (TElement* b = r.Block) {
      b->OuterRect = TRectF{hs, y, hs + rowWidth, y};
      b->InnerWidth = std::max(0.0f, rowWidth - b->InnerDeltaX() - b->OuterDeltaX());
      b->SizeFlags.include(SF::sfDefiniteWidth);
      if (b->CalcLayout()) result = true;
      rowHeights[i] = b->CalcHeight();
      y += rowHeights[i] + vs;
      continue;
    }
    // Cells stand in their row's box, or in the table's when they make the row.
    const float top = r.Row ? 0 : y, left = r.Row ? -hs : 0;
    float height = 0;
    if (r.Row) {
      const TMeasure h = r.Row->BaseStyle()->Height();
      if (!h.GetAuto() && !h.Relative()) height = h.ToPixels();
    }
    float x = left + hs;
    for (size_t j = 0; j < r.Cells.size(); ++j) {
      TElement* c = r.Cells[j];
      const float w = cols[j].Width;
      if (!c) {
        TAnonCell a(T, r.Anon[j].first, r.Anon[j].second);
        float widest = 0;
        const float h = a.Lay(w, widest);
        contentHeights[i].push_back(h);
        height = std::max(height, h);
        x += w + hs;
        continue;
      }
      c->MarginLeft = c->MarginRight = c->MarginTop = c->MarginBottom = 0;
      c->InnerWidth = std::max(0.0f, w - CellExtraX(c));
      c->SizeFlags.include(SF::sfFixedWidth);
      c->SizeFlags.include(SF::sfDefiniteWidth);
      if (!c->SizeFlags.contains(SF::sfFixedHeight)) c->InnerHeight = 0;
      c->OuterRect = TRectF{x, top, x + w, top};
      if (c->CalcLayout()) result = true;
      c->InnerWidth = std::max(0.0f, w - CellExtraX(c));
      c->OuterRect.Left = x;
      c->OuterRect.Right = x + w;
      // A declared height is the least a cell takes: taller content makes it taller.
      const float h = c->CalcHeight() + std::max(0.0f, c->ContentHeight - c->InnerHeight);
      c->OuterRect.Top = top;
      c->OuterRect.Bottom = top + h;
      contentHeights[i].push_back(std::min(c->InnerHeight, c->ContentHeight));
      height = std::max(height, h);
      x += w + hs;
    }
    rowHeights[i] = height;
    y += height + vs;
  }
  // A table higher than its rows (a declared height or min-height) shares the
  // room out to its rows of cells, in proportion to their heights (equally when
  // none has any): a cell centred in a table of height 100% stands in its middle.
  {
    const float wanted =
        std::max(T->SizeFlags.contains(SF::sfFixedHeight) ? T->InnerHeight : 0.0f, T->MinHeight());
    const float extra = std::min(wanted, std::max(T->MinHeight(), T->MaxHeight())) - y;
    if (extra > 0.01f) {
      float sum = 0;
      size_t n = 0;
      for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].Block && rows[i].LinesFrom < 0) {
          sum += rowHeights[i];
          ++n;
        }
      for (size_t i = 0; i < rows.size() && n > 0; ++i)
        if (!rows[i].Block && rows[i].LinesFrom < 0)
          rowHeights[i] += sum > 0 ? extra * rowHeights[i] / sum : extra / float(n);
    }
  }

  // Then the rows in place, every cell as high as its row.
  y = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    TRowParts& r = rows[i];
    if (r.LinesFrom >= 0) {
      TAnonCell(T, r.LinesFrom, r.LinesTo).Move(0, y);
      y += rowHeights[i];
      continue;
    }
    if (tableStarts(i)) y += vs;
    if (r.Group != group) {
      closeGroup(y - vs);
      group = r.Group;
      groupTop = y;
    }
    const float height = rowHeights[i];
    if (TElement* b = r.Block) {
      b->OuterRect = TRectF{hs, y, hs + rowWidth, y + height};
      b->CalcRects();
      if (THtLineBlock* run = b->FirstRun()) {
        run->Left = hs;
        run->Top = y;
      }
      y += height + vs;
      continue;
    }
    const float top = r.Row ? 0 : y;
    // Every cell as high as the row; its content where it aligns.
    float x = (r.Row ? -hs : 0) + hs;
    for (size_t j = 0; j < r.Cells.size(); ++j) {
      TElement* c = r.Cells[j];
      const float cellLeft = x;
      x += cols[j].Width + hs;
      if (!c) {
        // (Baseline as middle, as for the other cells.)
        TAnonCell a(T, r.Anon[j].first, r.Anon[j].second);
        a.Move(cellLeft, top + std::max(0.0f, height - contentHeights[i][j]) / 2);
        continue;
      }
      c->OuterRect.Top = top;
      c->OuterRect.Bottom = top + height;
      c->CalcRects();
      c->VDelta = AlignedOffset(c, c->InnerHeight - contentHeights[i][j]);
      ShowWholeFlow(c, c->CalcWidth(), c->CalcHeight());
      if (THtLineBlock* run = c->FirstRun()) {
        run->Left = c->OuterRect.Left;
        run->Top = c->OuterRect.Top;
        run->LogicalWidth = c->CalcWidth();
        run->LogicalHeight = c->CalcHeight();
      }
    }
    if (r.Row) {
      TElement* row = r.Row;
      row->MarginLeft = row->MarginRight = row->MarginTop = row->MarginBottom = 0;
      const float rowTop = y - (group ? groupTop : 0), rowLeft = group ? 0 : hs;
      row->OuterRect = TRectF{rowLeft, rowTop, rowLeft + rowWidth, rowTop + height};
      row->CalcRects();
      ShowWholeFlow(row, rowWidth, height);
      if (THtLineBlock* run = row->FirstRun()) {
        run->Left = rowLeft;
        run->Top = rowTop;
        run->LogicalWidth = rowWidth;
        run->LogicalHeight = height;
      }
    }
    y += height + vs;
  }
  closeGroup(y - vs);

  // The table's height: its rows', at least the height its style gives.
  float height = y;
  if (T->SizeFlags.contains(SF::sfFixedHeight)) height = std::max(height, T->InnerHeight);
  height = std::clamp(height, T->MinHeight(), std::max(T->MinHeight(), T->MaxHeight()));
  T->InnerHeight = height;
  T->ContentWidth = std::max(T->InnerWidth, tableWidth);
  T->ContentHeight = y;
  T->OuterRect.Right = T->OuterRect.Left + T->InnerWidth + T->InnerDeltaX() + T->OuterDeltaX();
  T->OuterRect.Bottom = T->OuterRect.Top + height + T->InnerDeltaY() + T->OuterDeltaY();
  T->CalcRects();
  ShowWholeFlow(T, T->CalcWidth(), T->CalcHeight());
  if (THtLineBlock* run = T->FirstRun()) {
    run->LogicalWidth = T->CalcWidth();
    run->LogicalHeight = T->CalcHeight();
    run->Ascent = T->CalcHeight();
  }
  // In pages the table is not broken: one that does not fit below what the
  // page holds already starts on the next page (one higher than a page stands
  // on a page of its own).
  THtDocument* doc = T->Document();
  if (doc && doc->Paged && T->SelfFlow && !T->InFixedContext() && !Unbreakable(T)) {
    float top = T->OuterRect.Top + T->TopDelta();
    for (const TElement* c = container; c; c = FlowContainer(c))
      top += c->OuterRect.Top + c->TopDelta();
    if (top + height + T->BottomDelta() > doc->PageBottom() && doc->PageHasContent) {
      MarkUnfinished(T, true);
      T->SelfFlow->SetPlacedOnPage(false);
      T->SelfFlow->LastBlocktoPrint = T->SelfFlow->FirstBlocktoPrint;
      return false;
    }
    T->SelfFlow->SetPlacedOnPage(true);
    doc->PageHasContent = true;
  }
  return result || rows.empty();
}

}  // namespace ht
