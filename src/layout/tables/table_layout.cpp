// Table layout: the table's style pass and box building, the content widths it
// reports, the layout of rows and cells, row-span heights, tables of a given
// height, and the vertical alignment of cell content.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/math.h"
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

bool IsCol(const TElement* E) {
  return E && (E->Tag() == u"col" || E->Tag() == u"colgroup");
}

// The cell E is, or null (a virtual query, cheaper than a cast a cell and a layout).
TTableCell* CellOf(TElement* E) {
  return E && E->IsTableCellElement() ? static_cast<TTableCell*>(E) : nullptr;
}

// Column descriptors take no box: only their span and width are read.
void HideColumns(TElement* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    TElement* c = E->Element(i);
    if (!IsCol(c)) continue;
    if (TBaseElementStyle* s = c->BaseStyle()) s->SetDisplay(D::dsNone);
    HideColumns(c);
  }
}

}  // namespace

bool TTableElement::CalcStyle(TCSSStyleSheet& Styles) {
  if (Header.empty() && Body.empty() && TBodies.empty()) Prepare();
  bool r = TElement::CalcStyle(Styles);
  HideColumns(this);
  if (HasFlag(TTableFlag::tfNeedPrepare)) {
    SetTableFlag(TTableFlag::tfNeedPrepare, false);
    Prepare();
    r = TElement::CalcStyle(Styles) || r;
    HideColumns(this);
  }
  for (TElement* g : {THead, TFoot})
    if (g && g->BaseStyle() && g->BaseStyle()->Display() != D::dsNone)
      g->BaseStyle()->SetDisplay(D::dsTableRowGroup);
  for (TElement* g : TBodies)
    if (g->BaseStyle() && g->BaseStyle()->Display() != D::dsNone)
      g->BaseStyle()->SetDisplay(D::dsTableRowGroup);
  if (FRowCount > 0) AssignCells();
  PageFirstRow = PageFirstHeaderRow = 0;
  PrevPageLastRow = PrevPageLastHeaderRow = -1;
  FContinuedRow = -1;
  return r;
}

void TTableElement::CalcBoxes(TFlow* Flow) {
  // The table's content widths are its columns', measured once its cells have
  // their boxes: the flow it stands in takes its run only then, so a table in
  // a cell of a table of auto width counts in that cell's widths.
  TElement::CalcBoxes(nullptr);
  if (DisplayOf(this) == D::dsNone) return;
  CalcMinMaxWidth();
  THtLineBlock* run = Parent() ? FirstRun() : nullptr;
  if (run && !SizeFlags.contains(SF::sfDefiniteWidth))
    run->LogicalWidth = FMaxWidth + OuterDeltaX() + InnerDeltaX();
  if (Flow && run) Flow->AddBlock(run);
}

namespace {

// The width of E's border on Side (0 top, 1 right, 2 bottom, 3 left) as its
// style gives it.
float StyleBorder(const TElement* E, int Side) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s || !s->GeneralProps.contains(TCSSGeneralProperty::cgBorder)) return 0;
  switch (Side) {
    case 0:
      return s->BorderTopWidthPx();
    case 1:
      return s->BorderRightWidthPx();
    case 2:
      return s->BorderBottomWidthPx();
    default:
      return s->BorderLeftWidthPx();
  }
}

// A box that takes a share of its neighbours' borders counts borders in its
// size though it declares none itself.
void CountBorders(TElement* E, const float (&W)[4]) {
  TBaseElementStyle* s = E->BaseStyle();
  if (s && (W[0] > 0 || W[1] > 0 || W[2] > 0 || W[3] > 0))
    s->GeneralProps.include(TCSSGeneralProperty::cgBorder);
}

}  // namespace

void TTableElement::ResolveCollapsedBorders() {
  // Collapsed, the borders that meet on a grid line make one, the widest of
  // them; each box on either side of the line takes half of it. A cell's box
  // thus runs from grid line to grid line, and the table's outer border is half
  // of the widest border along each of its edges.
  const int32_t rows = FRowCount, cols = FColCount;
  float edge[4];
  for (int side = 0; side < 4; ++side) edge[side] = StyleBorder(this, side);
  if (rows <= 0 || cols <= 0) {
    BorderTop = edge[0] / 2;
    BorderRight = edge[1] / 2;
    BorderBottom = edge[2] / 2;
    BorderLeft = edge[3] / 2;
    return;
  }
  struct TPlace {
    TTableCell* Cell;
    int32_t Row0, Row1, Col0, Col1;
  };
  std::vector<TPlace> places;
  std::vector<int32_t> grid(size_t(rows) * size_t(cols), -1);
  for (int32_t r = 0; r < rows; ++r) {
    TTableRow* row = Row(r);
    if (!row || !Displayed(row)) continue;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TTableCell* cell = CellOf(row->Element(i));
      if (!cell || !Displayed(cell) || cell->Col >= cols) continue;
      const int32_t r1 = std::min(rows - 1, r + std::max(1, cell->RowSpanIn(row)) - 1);
      const int32_t c1 = std::min(cols - 1, cell->Col + std::max<int32_t>(1, cell->ColSpan) - 1);
      const int32_t k = int32_t(places.size());
      places.push_back({cell, r, r1, cell->Col, c1});
      for (int32_t y = r; y <= r1; ++y)
        for (int32_t x = cell->Col; x <= c1; ++x) grid[size_t(y) * size_t(cols) + size_t(x)] = k;
    }
  }
  auto at = [&](int32_t R, int32_t C) -> const TPlace* {
    if (R < 0 || R >= rows || C < 0 || C >= cols) return nullptr;
    const int32_t k = grid[size_t(R) * size_t(cols) + size_t(C)];
    return k < 0 ? nullptr : &places[size_t(k)];
  };
  float outer[4] = {edge[0], edge[1], edge[2], edge[3]};
  for (const TPlace& p : places) {
    float w[4];
    for (int side = 0; side < 4; ++side) w[side] = StyleBorder(p.Cell, side);
    // The rows' own borders lie on the same lines.
    w[0] = std::max(w[0], StyleBorder(Row(p.Row0), 0));
    w[2] = std::max(w[2], StyleBorder(Row(p.Row1), 2));
    for (int32_t x = p.Col0; x <= p.Col1; ++x) {
      if (const TPlace* a = at(p.Row0 - 1, x))
        w[0] = std::max({w[0], StyleBorder(a->Cell, 2), StyleBorder(Row(a->Row1), 2)});
      if (const TPlace* b = at(p.Row1 + 1, x))
        w[2] = std::max({w[2], StyleBorder(b->Cell, 0), StyleBorder(Row(b->Row0), 0)});
    }
    for (int32_t y = p.Row0; y <= p.Row1; ++y) {
      if (const TPlace* l = at(y, p.Col0 - 1)) w[3] = std::max(w[3], StyleBorder(l->Cell, 1));
      if (const TPlace* r = at(y, p.Col1 + 1)) w[1] = std::max(w[1], StyleBorder(r->Cell, 3));
    }
    if (p.Row0 == 0) w[0] = std::max(w[0], edge[0]);
    if (p.Row1 == rows - 1) w[2] = std::max(w[2], edge[2]);
    if (p.Col0 == 0) w[3] = std::max(w[3], edge[3]);
    if (p.Col1 == cols - 1) w[1] = std::max(w[1], edge[1]);
    if (p.Row0 == 0) outer[0] = std::max(outer[0], w[0]);
    if (p.Row1 == rows - 1) outer[2] = std::max(outer[2], w[2]);
    if (p.Col0 == 0) outer[3] = std::max(outer[3], w[3]);
    if (p.Col1 == cols - 1) outer[1] = std::max(outer[1], w[1]);
    p.Cell->BorderTop = w[0] / 2;
    p.Cell->BorderRight = w[1] / 2;
    p.Cell->BorderBottom = w[2] / 2;
    p.Cell->BorderLeft = w[3] / 2;
    CountBorders(p.Cell, w);
  }
  BorderTop = outer[0] / 2;
  BorderRight = outer[1] / 2;
  BorderBottom = outer[2] / 2;
  BorderLeft = outer[3] / 2;
  CountBorders(this, outer);
}

void TTableElement::CalcMinMaxWidth() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  BorderCollapsed = s->BorderCollapse() == TBorderCollapse::bcCollapse;
  if (BorderCollapsed) ResolveCollapsedBorders();
  if (BorderCollapsed) {
    HCellSpacing = VCellSpacing = 0;
  } else {
    HCellSpacing = VCellSpacing = 2;
    if (s->Declares(TCSSProperty::cspBorderSpacing)) {
      // Halves round to even, as the engine rounds everywhere.
      HCellSpacing = int32_t(RoundHalfEven(s->BorderSpacingX().ToPixels()));
      const TMeasure y = s->BorderSpacingY();
      VCellSpacing = y.GetAuto() ? HCellSpacing : int32_t(RoundHalfEven(y.ToPixels()));
    }
    // A table without a cell has no spacing either: it takes no room.
    if (FColCount == 0) HCellSpacing = VCellSpacing = 0;
  }
  if (!Columns || Columns->Count() != FColCount)
    Columns = std::make_unique<TTableColumns>(this, FColCount);
  Columns->MeasureColumns();
  const float sp = float(Columns->SpacedCount() + 1) * float(HCellSpacing);
  const bool fixedLayout = s->TableLayout() == TCSSTableLayout::tlFixed;
  const TMeasure w = s->Width();
  float widthPx = 0;
  if (!w.GetAuto() && !w.Relative()) {
    widthPx = w.ToPixels();
    if (s->BoxSizing() == TBoxSizing::bsBorderbox)
      widthPx -= InnerDeltaX() + BorderLeft + BorderRight;
  }
  FMinWidth = Columns->TotalMinWidth() + sp;
  float preferred = Columns->TotalMaxWidth();
  if (!fixedLayout) {
    // Percentage columns claim their part of the table's width.
    bool unbounded = false;
    const float claimed = ColumnsPreferredWidth(Columns->Shares(), unbounded);
    if (!unbounded) preferred = claimed;
  }
  FMaxWidth = (fixedLayout && widthPx > 0 ? widthPx : preferred + sp);
  if (fixedLayout && widthPx > 0) FMinWidth = widthPx;
  if (widthPx > 0 && !fixedLayout) {
    FMinWidth = std::max(FMinWidth, widthPx);
    FMaxWidth = std::max(FMaxWidth, FMinWidth);
  }
  FMaxWidth = std::max(FMaxWidth, FMinWidth);
  if (SelfFlow) {
    SelfFlow->MinWidth = FMinWidth;
    SelfFlow->MaxContentWidth = FMaxWidth;
  }
}

float TTableElement::MinContentWidth() const {
  return FMinWidth;
}

float TTableElement::MaxContentWidth() const {
  return FMaxWidth;
}

float TTableElement::ColWidth(int32_t Col, int32_t Span) const {
  return Columns ? Columns->ColumnsWidth(Col, Span) : 0;
}

void TTableElement::CalcTableColumns() {
  const TBaseElementStyle* s = BaseStyle();
  TElement* c = FlowContainer(this);
  float containerW = c ? ColumnInnerWidth(c) : InnerWidth;
  // Beside floats a block table of auto width has the room they leave.
  const bool besideFloats = c && c->FloatMap() && s && s->Display() == D::dsTable;
  float x = (besideFloats ? RoomBesideFloats(this, c) : containerW) - OuterDeltaX() - InnerDeltaX();
  SizeFlags.exclude(SF::sfDefiniteWidth);
  if (s) {
    const TMeasure w = s->Width();
    if (!w.GetAuto()) {
      // Percentages (also inside calc()) of the container's width.
      float px = w.PixelsOf(containerW);
      if (s->BoxSizing() == TBoxSizing::bsBorderbox) px -= InnerDeltaX() + BorderLeft + BorderRight;
      x = std::max(0.0f, px);
      SizeFlags.include(SF::sfDefiniteWidth);
    }
  }
  if (const int32_t uw = GetUserWidth(); uw != 0) {
    x = float(uw);
    SizeFlags.include(SF::sfDefiniteWidth);
  }
  if (!Columns || Columns->Count() != FColCount) CalcMinMaxWidth();
  Columns->ResolveColumnWidths(x);
  // Auto side margins (and align=center) place the table in its container, beside
  // the floats there.
  if (s && c)
    ShareAutoMargins(this, (besideFloats ? RoomBesideFloats(this, c) : containerW) - InnerWidth -
                               InnerDeltaX() - BorderLeft - BorderRight);
}

float TTableElement::GivenHeight() const {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Height().GetAuto()) return -1;
  const TMeasure h = s->Height();
  float px;
  if (h.MUnit() == TMeasureUnit::muPercent) {
    if (THtDocument* d = Document()) d->PercentHeights = true;
    // A percentage of a box of auto height is auto.
    const TElement* base = PercentHeightBase(this);
    if (!base || !base->SizeFlags.contains(SF::sfDefiniteHeight)) return -1;
    px = h.Value() * base->InnerHeight / 100;
  } else if (h.Relative()) {
    return -1;
  } else {
    px = h.ToPixels();
  }
  if (s->BoxSizing() == TBoxSizing::bsBorderbox) px -= InnerDeltaY() + BorderTop + BorderBottom;
  return px;
}

float TTableElement::CaptionHeight() const {
  return Caption && Displayed(Caption) ? Caption->CalcHeight() : 0;
}

void TTableElement::BeforeCalcLayout() {
  TElement::BeforeCalcLayout();
  PageFirstRow = PageFirstHeaderRow = 0;
  PageLastHeaderRow = -1;
  PrevPageLastRow = PrevPageLastHeaderRow = -1;
  FContinuedRow = -1;
  FContinuedShown = FSplitShown = 0;
  FStartedOnEarlierPage = FHeaderFillsPage = false;
  HeaderRepeat = HeaderFit = PageRowsComplete = PageHeaderComplete = true;
}

bool TTableElement::CanKeepRowTogether(int32_t Index) const {
  const THtDocument* d = Document();
  const TTableRow* r = Row(Index);
  if (!d || !r) return false;
  const float h = r->CalcHeight();
  if (h > d->PageBottom()) return false;
  const TBaseElementStyle* s = r->BaseStyle();
  return (s && s->PageBreakInside() == TCSSPageBreak::pbAvoid) ||
         h < float(d->PageHeightPixels) / 10;
}

void TTableElement::PageDone() {
  // The next page goes on after the rows this one took; a split row again.
  const THtDocument* d = Document();
  if (!d || !d->Paged || !FPagedLayout || !HeaderFit) return;
  // The caption stood here; a header higher than an empty page stood here once.
  FStartedOnEarlierPage = true;
  if (FHeaderFillsPage) HeaderRepeat = false;
  if (PageLastRow >= PageFirstRow && PageLastRow >= 0) {
    const int32_t next = PageRowsComplete ? PageLastRow + 1 : PageLastRow;
    // A row that goes on again: what this page showed of it is above the next one's top.
    const float before =
        FContinuedRow == PageLastRow && PageFirstRow == PageLastRow ? FContinuedShown : 0;
    FContinuedRow = PageRowsComplete ? -1 : PageLastRow;
    FContinuedShown = PageRowsComplete ? 0 : before + FSplitShown;
    PrevPageLastRow = next - 1;
  }
}

namespace {

// The pages a row higher than a page goes on over, at most.
constexpr int32_t kMaxRowPages = 1000;

}  // namespace

bool TTableElement::CalcPagedRows(float CaptionHeight) {
  THtDocument* d = Document();
  const int32_t heads = int32_t(Header.size()), bodies = int32_t(Body.size());
  HeaderFit = PageRowsComplete = PageHeaderComplete = true;
  FHeaderFillsPage = false;
  // Whether the page held something before the table: laying out the rows
  // (their cells' lines) must not make it seem so, or a header higher than
  // the room would move on to the next page for ever.
  const bool pageHeld = d->PageHasContent;
  float top = OuterRect.Top + TopDelta();
  for (const TElement* c = FlowContainer(this); c; c = FlowContainer(c))
    top += c->OuterRect.Top + c->TopDelta();
  const float o = top + CaptionHeight, bb = BorderBottom, pageBottom = d->PageBottom();
  const float rowWidth = InnerWidth;
  auto layOut = [&](TTableRow* R, float Y) {
    // Header rows shown again start from their beginning: the last page
    // consumed their cells' lines.
    if (R->RowIndex < heads) R->BeforeCalcLayout();
    R->OuterRect = {0, Y, rowWidth, Y};
    R->CalcLayout();
    d->PageHasContent = pageHeld;
    return R->CalcHeight();
  };
  float b = BorderCollapsed ? 0 : float(VCellSpacing);
  bool headerOnly = false;
  // The header rows on every page (while they repeat): all or none of them.
  PageFirstHeaderRow = 0;
  PageLastHeaderRow = -1;
  if (HeaderRepeat && heads > 0) {
    for (int32_t h = 0; h < heads; ++h) {
      TTableRow* r = Header[size_t(h)];
      if (!Displayed(r)) continue;
      b += layOut(r, b) + float(VCellSpacing);
    }
    PageLastHeaderRow = heads - 1;
    // A header that does not fit below content already on the page moves on.
    // On a page that holds nothing else it stands once and is not repeated
    // when it is higher than a page of its own; when it leaves no room below
    // it, the page holds the header alone (the body rows start on the next).
    if (o + b + bb > pageBottom) {
      if (pageHeld) {
        HeaderFit = false;
      } else if (o >= pageBottom) {
        // The caption fills the page: the header starts the next one.
        headerOnly = true;
        PageLastHeaderRow = -1;
      } else {
        FHeaderFillsPage = top + b + bb > pageBottom;
        headerOnly = o + b >= pageBottom;
      }
    }
  }
  const float headerBottom = b;
  int32_t i = std::max(0, PageFirstRow);
  const int32_t s = i;
  bool split = false;
  FSplitShown = 0;
  // A row's bottom may pass the page's by the rounding of the page's size and margins.
  const float room = pageBottom + kPageRoundingPx;
  while (HeaderFit && !headerOnly && i < bodies) {
    TTableRow* r = Body[size_t(i)];
    if (!Displayed(r)) {
      ++i;
      continue;
    }
    // Of a row that goes on from the page before, what is left of it: the row is laid out
    // whole again, with its part shown there above this page's top.
    const float shown = i == s && i == FContinuedRow ? FContinuedShown : 0;
    if (shown > 0) r->BeforeCalcLayout();
    const float h = layOut(r, b) - shown;
    // The page's bottom cut the lines of a cell (the row goes on on the next page if it stays).
    const bool cut = !r->Flags.contains(EF::efCompletelyDrawn);
    const bool pageHolds = pageHeld || i > s || b > headerBottom;
    // Rows higher than a page: split at the page's bottom, the rest on the next page (a row
    // of absurd height goes on over a bounded number of pages, then is cut off).
    const auto splitHere = [&] {
      FSplitShown = std::max(0.0f, pageBottom - o - b);
      if (shown > float(kMaxRowPages) * std::max(1.0f, pageBottom)) FSplitShown = 0;
      split = FSplitShown > 0;
      ++i;
    };
    if (cut) {
      // A row no higher than a page goes to the next page whole; one higher than a page,
      // or the first of a page that holds nothing, is split at the page's bottom.
      const bool fitsAPage = r->WholeHeight >= 0 && headerBottom + r->WholeHeight + bb <= room;
      if (pageHolds && (fitsAPage || CanKeepRowTogether(heads + i))) break;
      ++i;
      split = true;
      break;
    }
    // Every line of the row fits: the row ends on this page, or goes to the next page whole
    // when this one holds something and an empty page holds the row; a row higher than a
    // page is split at this page's bottom.
    if (o + b + h + bb > room) {
      // (Nothing of it fits what is left of a page that holds something: it starts the next.)
      if (pageHolds && (headerBottom + h + bb <= room || pageBottom - o - b < 1)) break;
      splitHere();
      break;
    }
    ++i;
    b += h + float(VCellSpacing);
    // Cells spanning from rows above make the page's rows as high as they are.
    for (int32_t k = s; k < i; ++k) {
      TTableRow* rk = Body[size_t(k)];
      if (!rk->SpanHeights.empty())
        b = std::max(b, rk->OuterRect.Top + rk->GetSpanHeight(i - k + 1) + float(VCellSpacing));
    }
  }
  PageFirstRow = s;
  PageLastRow = HeaderFit ? i - 1 : -1;
  if (split) PageRowsComplete = false;
  const TBaseElementStyle* st = BaseStyle();
  // A table that avoids breaks inside and does not fit starts on the next
  // page when this one already holds something.
  if (st && st->PageBreakInside() == TCSSPageBreak::pbAvoid && PageLastRow < bodies - 1 &&
      !InFixedContext() && (PrevPageLastRow > 0 || pageHeld)) {
    PageLastRow = -1;
    PageRowsComplete = true;
    HeaderFit = false;
    MarkUnfinished(this, true);
    return false;
  }
  // An empty page takes at least one row, so that paging goes on.
  if (PageLastRow < PageFirstRow && !pageHeld && heads == 0 && bodies > 0) {
    HeaderFit = true;
    PageLastRow = std::min(bodies - 1, PageFirstRow);
  }
  if (!HeaderFit || (PageLastRow < PageFirstRow && bodies > 0 && !headerOnly)) {
    HeaderFit = false;
    PageLastRow = -1;
  }
  if (PageLastRow < bodies - 1 || !PageRowsComplete) MarkUnfinished(this, false);
  return true;
}

bool TTableElement::CalcLayout() {
  PageFirstRow = std::max(0, PageFirstRow);
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == D::dsNone) return true;
  if (!Columns || Columns->Count() != FColCount) CalcMinMaxWidth();
  CalcTableColumns();
  OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
  THtDocument* doc = Document();
  // A table inside a box that never breaks at a page end lays out whole.
  const bool paged = doc && doc->Paged && !InFixedContext() && !Unbreakable(this);
  FPagedLayout = paged;
  // The caption first, as wide as the table's content; in pages on the
  // table's first page only (a caption higher than the page is cut there).
  // Its lines do not make the page hold something: the caption stands here
  // only with the table's rows.
  const bool hadContent = doc && doc->PageHasContent;
  float capH = 0;
  if (Caption && Displayed(Caption) && !(paged && FStartedOnEarlierPage)) {
    Caption->OuterRect = {0, 0, InnerWidth, 0};
    Caption->InnerWidth =
        std::max(0.0f, InnerWidth - Caption->InnerDeltaX() - Caption->OuterDeltaX());
    Caption->SizeFlags.include(SF::sfDefiniteWidth);
    Caption->CalcLayout();
    capH = Caption->CalcHeight();
    if (doc) doc->PageHasContent = hadContent;
  }
  const int32_t rows = FRowCount;
  const int32_t heads = int32_t(Header.size());
  // In pages each page lays out its own rows, from where the last one ended;
  // the caption stands on the first page only.
  int32_t first = 0, last = rows - 1;
  if (paged) {
    PageFirstRow = PrevPageLastRow + 1;
    // Laid out again after earlier pages took all its rows, the table has
    // nothing left for this one.
    const bool rowsDone = FStartedOnEarlierPage && PageFirstRow >= int32_t(Body.size());
    const bool placed = rowsDone || CalcPagedRows(capH);
    if (rowsDone) PageLastRow = PageLastHeaderRow = -1;
    if (!placed || !HeaderFit || rowsDone) {
      // Nothing of the table on this page: it takes no room here.
      FLastLaidRow = -1;
      OuterRect.Bottom = OuterRect.Top + InnerDeltaY() + OuterDeltaY();
      InnerHeight = ContentHeight = 0;
      if (SelfFlow) SelfFlow->SetPlacedOnPage(false);
      if (THtLineBlock* run = FirstRun()) {
        run->LogicalWidth = CalcWidth();
        run->LogicalHeight = run->Ascent = CalcHeight();
      }
      if (!rowsDone) MarkUnfinished(this, false);
      return placed;
    }
    if (SelfFlow) SelfFlow->SetPlacedOnPage(true);
    doc->PageHasContent = true;
    first = heads + PageFirstRow;
    last = heads + PageLastRow;
  } else {
    PageFirstRow = PageFirstHeaderRow = 0;
    PageLastRow = rows - 1 - heads;
    PageLastHeaderRow = heads - 1;
    HeaderFit = PageRowsComplete = PageHeaderComplete = true;
    for (int32_t i = 0; i < rows; ++i)
      if (Displayed(Row(i))) Row(i)->CalcLayout();
  }
  FLastLaidRow = last;
  // The rows laid out: the header, then the body rows from first to last.
  auto laid = [&](int32_t I) {
    return I < heads ? !paged || I <= PageLastHeaderRow : I >= first && I <= last;
  };
  for (int32_t i = 0; i <= last; ++i)
    if (laid(i) && Displayed(Row(i))) DistributeSpanHeight(i);
  // A table of a given height grows or shrinks its rows.
  const float given = paged ? -1 : GivenHeight();
  if (given >= 0 && s->OverflowY() == TElementOverflow::eoVisible && rows > 0) {
    float l = RowsHeight(0, rows);
    if (!BorderCollapsed) l += 2 * float(VCellSpacing);
    const float h = given - capH;
    if (l < h)
      GrowRows(0, rows - 1, h - l);
    else
      ShrinkRows(0, rows - 1, l - h);
  }
  float y = capH;
  if (!BorderCollapsed) y += float(VCellSpacing);
  for (int32_t i = 0; i <= last; ++i) {
    TTableRow* r = Row(i);
    if (!laid(i) || !Displayed(r)) continue;
    const float h = r->CalcHeight();
    // A row going on from the page before lies with its part shown there above this page's
    // top; a row split here shows down to the page's bottom (drawing cuts both off).
    const float up =
        paged && i == heads + PageFirstRow && PageFirstRow == FContinuedRow ? FContinuedShown : 0;
    float here = h - up;
    if (paged && i == last && !PageRowsComplete && FSplitShown > 0)
      here = std::min(here, FSplitShown);
    r->OuterRect = {r->OuterRect.Left, y - up, r->OuterRect.Right, y - up + h};
    r->CalcRects();
    r->UpdateHeight(h);
    if (!paged) r->WholeHeight = r->CalcHeight();
    y += here + float(VCellSpacing);
  }
  InnerHeight = y;
  ContentWidth = InnerWidth;
  ContentHeight = y;
  if (given >= 0) {
    const float h = given;
    if (s->OverflowY() != TElementOverflow::eoVisible && s->Display() == D::dsBlock)
      InnerHeight = std::min(y, h);
    else
      InnerHeight = std::max(y, h);
  }
  OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
  if (THtLineBlock* run = FirstRun()) {
    run->LogicalWidth = CalcWidth();
    run->LogicalHeight = CalcHeight();
    run->Ascent = CalcHeight();
  }
  // A row group's box holds its rows laid out here (none: an empty box at the
  // top of the rows). Its rows stay placed in the table's content box.
  auto groupBox = [&](TElement* G) {
    if (!G) return;
    bool any = false;
    TRectF b{0, y, 0, y};
    for (int32_t k = 0; k < G->Count(); ++k) {
      auto* r = dynamic_cast<TTableRow*>(G->Element(k));
      if (!r || r->Table != this || !laid(r->RowIndex) || !Displayed(r)) continue;
      const TRectF o = r->OuterRect;
      b = any ? TRectF{std::min(b.Left, o.Left), std::min(b.Top, o.Top), std::max(b.Right, o.Right),
                       std::max(b.Bottom, o.Bottom)}
              : o;
      any = true;
    }
    G->OuterRect = b;
    G->InnerWidth = b.Right - b.Left;
    G->InnerHeight = b.Bottom - b.Top;
  };
  groupBox(THead);
  groupBox(TFoot);
  for (TElement* g : TBodies) groupBox(g);
  return true;
}

float TTableElement::RowsHeight(int32_t Index, int32_t Count) const {
  const int32_t e = std::min(FRowCount, Index + Count);
  float h = 0;
  for (int32_t i = Index; i < e; ++i) h += Row(i)->CalcHeight() + float(VCellSpacing);
  return h - float(VCellSpacing);
}

void TTableElement::DistributeSpanHeight(int32_t Index) {
  TTableRow* row = Row(Index);
  if (row->SpanHeights.empty() || row->MaxSpanHeight() <= row->CalcHeight()) return;
  for (size_t i = 0; i < row->SpanHeights.size(); ++i) {
    if (row->SpanHeights[i] == 0) continue;
    const int32_t e = std::min(FLastLaidRow, Index + int32_t(i) + 1);
    if (e < Index) continue;
    float have = 0;
    for (int32_t k = Index; k <= e; ++k) have += Row(k)->CalcHeight() + float(VCellSpacing);
    // The spacing after the last spanned row is not the cell's.
    have -= float(VCellSpacing);
    float need = row->SpanHeights[i] - have;
    if (need <= 0) continue;
    const float f = std::nearbyint(need / float(e - Index + 1));
    for (int32_t k = Index; k <= e && need > 0; ++k) {
      const float g = std::nearbyint(std::min(need, f));
      Row(k)->OuterRect.Bottom += (k == e ? need : g);
      need -= (k == e ? need : f);
    }
  }
}

void TTableElement::GrowRows(int32_t First, int32_t Last, float Extra) {
  int32_t n = 0;
  for (int32_t i = First; i <= Last; ++i)
    if (!Row(i)->HasHeight) ++n;
  const bool all = n == 0;
  if (all) n = Last - First + 1;
  if (n <= 0) return;
  const float share = Extra / float(n);
  for (int32_t i = First; i <= Last && Extra > 0; ++i) {
    TTableRow* r = Row(i);
    if (!all && r->HasHeight) continue;
    r->OuterRect.Bottom += std::min(Extra, share);
    Extra -= share;
  }
}

void TTableElement::ShrinkRows(int32_t First, int32_t Last, float Excess) {
  float S = 0;
  for (int32_t i = First; i <= Last; ++i)
    if (Row(i)->HasHeight && Row(i)->HeightIsRelative) S += Row(i)->CalcHeight();
  if (S == 0) return;
  const float f = (S - std::min(Excess, S)) / std::max(S, 1.0f);
  for (int32_t i = First; i <= Last; ++i) {
    TTableRow* r = Row(i);
    if (r->HasHeight && r->HeightIsRelative)
      r->OuterRect.Bottom = r->OuterRect.Top + r->CalcHeight() * f;
  }
}

// ---------------------------------------------------------------------------------
// Rows and cells

bool TTableRow::CalcLayout() {
  if (!Table) return TElement::CalcLayout();
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == D::dsNone) {
    InnerHeight = 0;
    return true;
  }
  TTableElement* t = Table;
  TTableColumns* cols = t->Columns.get();
  SpanHeights.clear();
  const TMeasure hm = s->Height();
  const float cssH = hm.GetAuto() || hm.Relative() ? 0 : hm.ToPixels();
  float content = cssH;
  MaxTopBorder = MaxBottomBorder = 0;
  HeightIsRelative = !hm.GetAuto() && hm.Relative();
  HasHeight = !hm.GetAuto() && !hm.Relative();
  // (Collapsed, a cell's borders are already the halves of the borders on its
  // grid lines: its box runs from grid line to grid line.) The row's box runs
  // from its first cell's left edge to its last cell's right edge: the spacing
  // at the table's sides is not the row's.
  const float sp = float(t->HCellSpacing);
  OuterRect.Left = sp;
  bool result = false, any = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TTableCell* cell = CellOf(Element(i));
    if (!cell || !Displayed(cell) || !cols) continue;
    any = true;
    const float bl = cell->BorderLeft, br = cell->BorderRight;
    const float left = cols->ColumnLeft(cell->Col, cell->ColSpan) - sp;
    const float right = left + cols->ColumnsWidth(cell->Col, cell->ColSpan);
    const float top = 0;
    MaxTopBorder = std::max(MaxTopBorder, cell->BorderTop);
    cell->InnerWidth = std::max(0.0f, right - left - cell->InnerDeltaX() - bl - br);
    cell->SizeFlags.include(SF::sfDefiniteWidth);
    if (!cell->SizeFlags.contains(SF::sfFixedHeight)) cell->InnerHeight = 0;
    cell->OuterRect = {left, top, right, top};
    if (cell->CalcLayout()) result = true;
    cell->OuterRect.Left = left;
    cell->OuterRect.Right = right;
    const float bt = cell->BorderTop, bb = cell->BorderBottom;
    // A cell's own height is the least it takes: content taller than that makes
    // the cell, and its row, taller. A cell made taller than its content by its
    // own height aligns the content in that height too.
    const float o =
        std::max(cell->InnerHeight, cell->ContentHeight) + cell->InnerDeltaY() + bt + bb;
    cell->ContentHeightUsed = cell->ContentHeight;
    const int32_t rs = cell->RowSpanIn(this);
    if (rs > 1) {
      SetSpanHeight(rs, std::max(GetSpanHeight(rs), o));
    } else {
      content = std::max(content, o);
      MaxBottomBorder = std::max(MaxBottomBorder, cell->BorderBottom);
      if (cell->SizeFlags.contains(SF::sfDefiniteHeight)) {
        HasHeight = true;
        HeightIsRelative = !cell->SizeFlags.contains(SF::sfFixedHeight);
      }
    }
  }
  float h = cssH > 0 ? std::max(cssH, content) : content;
  h = std::min(h, std::max(content, MaxHeight()));
  h = std::max(h, MinHeight());
  h = std::max(h, float(GetUserHeight()));
  InnerHeight = h;
  InnerWidth = std::max(0.0f, t->InnerWidth - 2 * sp);
  OuterRect.Right = OuterRect.Left + InnerWidth;
  OuterRect.Bottom = OuterRect.Top + InnerHeight;
  CalcRects();
  return result || !any;
}

void TTableRow::UpdateHeight(float NewHeight) {
  OuterRect.Bottom = OuterRect.Top + NewHeight;
  CalcRects();
  TTableElement* t = Table;
  if (!t) return;
  float tallest = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TTableCell* cell = CellOf(Element(i));
    if (!cell || !Displayed(cell)) continue;
    // A spanning cell ends with the last row laid out (the page's, in pages).
    const int32_t span =
        std::max(1, std::min(cell->RowSpanIn(this), t->FLastLaidRow - RowIndex + 1));
    cell->OuterRect.Top = 0;
    cell->OuterRect.Bottom = t->RowsHeight(RowIndex, span);
    cell->CalcRects();
    // The content's place in the cell.
    const float room = cell->InnerHeight - cell->ContentHeightUsed;
    const TBaseElementStyle* cs = cell->BaseStyle();
    const TVAlign va = cs ? cs->VerticalAlign() : TVAlign::vaMiddle;
    if (va == TVAlign::vaTop)
      cell->VDelta = 0;
    else if (va == TVAlign::vaBottom)
      cell->VDelta = std::max(0.0f, room);
    else if (va == TVAlign::vaBaseLine || va == TVAlign::vaMiddle)
      cell->VDelta = std::max(0.0f, room / 2);
    else
      cell->VDelta = 0;
    tallest = std::max(tallest, cell->CalcHeight());
  }
  (void)tallest;
}

}  // namespace ht
