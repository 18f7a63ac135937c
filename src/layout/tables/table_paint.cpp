// Painting of tables: the table's background and shadow below its caption,
// the row and cell backgrounds of a row range before any cell content, the
// rows with their cells, row-group borders and the table border (over the
// cells on screen, under them on paper), and the editor's add-row and
// add-column marks.
#include <algorithm>

#include "canvas/canvas.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"
#include "layout/tables/table_element.h"

namespace ht {

using D = TDisplayStyle;
using EF = TElementFlag;

namespace {

bool Shown(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Display() != D::dsNone;
}

// Moves the table's top below its caption while its own box is painted.
struct TCaptionShift {
  TElement& E;
  TRectF Outer;
  float W, H;
  TCaptionShift(TElement& AE, float Shift) : E(AE), Outer(AE.OuterRect), W(AE.InnerWidth), H(AE.InnerHeight) {
    E.OuterRect.Top += Shift;
  }
  ~TCaptionShift() {
    E.OuterRect = Outer;
    E.InnerWidth = W;
    E.InnerHeight = H;
  }
};

}  // namespace

void TTableElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  for (TElement* g : {THead, TFoot})
    if (g) g->Flags.include(EF::efDrawn);
  for (TElement* g : TBodies) g->Flags.include(EF::efDrawn);
  TElement::Draw(Flow, DI);
}

void TTableElement::FillBackground(const THtDrawInfo& DI) {
  TElement::FillBackground(DI);
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == D::dsTable || s->Display() == D::dsInlineTable || FRowCount == 0) return;
  THtDrawInfo child = DI;
  ClientToParent(child.CX, child.CY);
  FillRowBackgrounds(0, FRowCount - 1, child);
}

void TTableElement::DrawFrame(const THtDrawInfo& DI) {
  if (!BorderCollapsed) {
    DrawBorder(DI);
    return;
  }
  // Collapsed, the table's box holds the outer half of each outer border; the
  // border is drawn whole, its inner half over the cells at the edge.
  const float t = BorderTop, r = BorderRight, b = BorderBottom, l = BorderLeft;
  BorderTop = 2 * t;
  BorderRight = 2 * r;
  BorderBottom = 2 * b;
  BorderLeft = 2 * l;
  DrawBorder(DI);
  BorderTop = t;
  BorderRight = r;
  BorderBottom = b;
  BorderLeft = l;
}

void TTableCell::DrawBorder(const THtDrawInfo& DI) {
  const TTableElement* t = Table();
  if (!t || !t->BorderCollapsed) {
    TElement::DrawBorder(DI);
    return;
  }
  const TRectF box = OuterRect;
  const float bt = BorderTop, br = BorderRight, bb = BorderBottom, bl = BorderLeft;
  OuterRect = {box.Left - bl, box.Top - bt, box.Right + br, box.Bottom + bb};
  BorderTop = 2 * bt;
  BorderRight = 2 * br;
  BorderBottom = 2 * bb;
  BorderLeft = 2 * bl;
  TElement::DrawBorder(DI);
  OuterRect = box;
  BorderTop = bt;
  BorderRight = br;
  BorderBottom = bb;
  BorderLeft = bl;
}

void TTableElement::FillGroupBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI) {
  // A row group's background lies under its rows and cells: behind each of its
  // cells (the spacing between them shows the table's), or, without spacing,
  // over the rows' whole box.
  const bool spaced = HCellSpacing != 0 || VCellSpacing != 0;
  auto fill = [&](TElement* G) {
    if (!G || !Shown(G) || !G->Flags.contains(EF::efHasBackground)) return;
    const TRectF box = G->OuterRect;
    bool any = false;
    TRectF all{};
    for (int32_t k = 0; k < G->Count(); ++k) {
      auto* r = dynamic_cast<TTableRow*>(G->Element(k));
      if (!r || r->Table != this || !Shown(r) || r->RowIndex < First || r->RowIndex > Last)
        continue;
      const TRectF o = r->OuterRect;
      if (!spaced) {
        all = any ? TRectF{std::min(all.Left, o.Left), std::min(all.Top, o.Top),
                           std::max(all.Right, o.Right), std::max(all.Bottom, o.Bottom)}
                  : o;
        any = true;
        continue;
      }
      for (int32_t c = 0; c < r->Count(); ++c) {
        TElement* cell = r->Element(c);
        if (!cell || cell->IsText() || DisplayOf(cell) != D::dsTableCell) continue;
        const TRectF b = cell->BorderRect();
        G->OuterRect = {o.Left + b.Left, o.Top + b.Top, o.Left + b.Right, o.Top + b.Bottom};
        G->CalcRects();
        G->FillBackground(DI);
      }
    }
    if (any) {
      G->OuterRect = all;
      G->CalcRects();
      G->FillBackground(DI);
    }
    G->OuterRect = box;
    G->CalcRects();
  };
  fill(THead);
  for (TElement* g : TBodies) fill(g);
  fill(TFoot);
}

void TTableElement::FillRowBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d) return;
  Last = std::min(Last, FRowCount - 1);
  FillGroupBackgrounds(First, Last, DI);
  if (HCellSpacing == 0)
    for (int32_t i = First; i <= Last; ++i) {
      TTableRow* r = Row(i);
      if (Shown(r) && r->Flags.contains(EF::efHasBackground)) r->FillBackground(DI);
    }
  for (int32_t i = First; i <= Last; ++i) {
    TTableRow* r = Row(i);
    if (!Shown(r) || r->Count() == 0) continue;
    if (!d->Paged && !r->IntersectsView(DI.CX, DI.CY)) {
      // A cell spanning rows below may still reach into the view.
      if (r->SpanHeights.empty()) continue;
    }
    THtDrawInfo rd = DI;
    r->ClientToParent(rd.CX, rd.CY);
    for (int32_t k = 0; k < r->Count(); ++k) {
      TElement* c = r->Element(k);
      if (!c || c->IsText() || DisplayOf(c) != D::dsTableCell) continue;
      c->FillBackground(rd);
    }
  }
}

void TTableElement::DrawTableLayer(const THtDrawInfo& ChildDI, bool LayerMatches) {
  const TBaseElementStyle* s = BaseStyle();
  const bool tableDisplay = s && (s->Display() == D::dsTable || s->Display() == D::dsInlineTable);
  if (Caption && Shown(Caption)) Caption->Draw(SelfFlow.get(), ChildDI);
  const int32_t heads = int32_t(Header.size());
  if (heads > 0) {
    if (LayerMatches && tableDisplay) FillRowBackgrounds(0, heads - 1, ChildDI);
    for (TTableRow* r : Header)
      if (Shown(r) && r->IntersectsView(ChildDI.CX, ChildDI.CY)) r->Draw(nullptr, ChildDI);
  }
  if (Body.empty()) return;
  if (LayerMatches && tableDisplay) FillRowBackgrounds(heads, FRowCount - 1, ChildDI);
  DrawRowGroupBorders(ChildDI, heads, FRowCount - 1);
  for (TTableRow* r : Body) {
    if (!Shown(r)) continue;
    // Rows whose spanning cells reach down are drawn while any of it is in view.
    bool inView = r->IntersectsView(ChildDI.CX, ChildDI.CY);
    if (!inView && !r->SpanHeights.empty()) {
      const TRectF b = r->BorderRect();
      inView = RectInView(OffsetRectF({b.Left, b.Top, b.Right, b.Top + r->MaxSpanHeight()},
                                      ChildDI.CX, ChildDI.CY));
    }
    if (inView) r->Draw(nullptr, ChildDI);
  }
}

// Row groups with a border: one rectangle from the first row to the last, for
// the groups with rows in First .. Last (header-then-body numbering).
void TTableElement::DrawRowGroupBorders(const THtDrawInfo& ChildDI, int32_t First, int32_t Last) {
  const TBaseElementStyle* s = BaseStyle();
  for (TElement* g : TBodies) {
    TBaseElementStyle* gs = g->BaseStyle();
    if (!gs || !s) continue;
    gs->CalculatedOpacity = s->CalculatedOpacity;
    if (gs->ZIndex != ChildDI.ZIndex || !g->Flags.contains(EF::efHasBorder)) continue;
    TTableRow* first = nullptr;
    TTableRow* last = nullptr;
    for (int32_t k = 0; k < g->Count(); ++k)
      if (auto* r = dynamic_cast<TTableRow*>(g->Element(k)); r && r->Tag() == u"tr") {
        if (r->RowIndex < First || r->RowIndex > Last) continue;
        if (!first) first = r;
        last = r;
      }
    if (!first) continue;
    g->OuterRect = first->OuterRect;
    g->OuterRect.Bottom = last->OuterRect.Bottom;
    g->DrawBorder(ChildDI);
  }
}

// A cell spanning into the page's first row from a row above: its background
// and border again, from the page's first row to the last row it spans here.
void TTableElement::DrawSpanningCellFromAbove(int32_t Col, const THtDrawInfo& ChildDI) {
  if (PageFirstRow <= 0 || PageFirstRow >= int32_t(Body.size())) return;
  for (int32_t k = PageFirstRow - 1; k >= 0; --k) {
    TTableRow* r = Body[size_t(k)];
    TTableCell* c = Shown(r) ? r->Cells(Col) : nullptr;
    if (!c || c->Col != Col) continue;
    const int32_t span = c->RowSpan();
    if (span < 2 || k + span - 1 < PageFirstRow) return;
    const int32_t end = std::min({k + span - 1, PageLastRow, int32_t(Body.size()) - 1});
    TTableRow* top = Body[size_t(PageFirstRow)];
    // The row takes the page's first row's place, the cell reaches down to
    // the last row it spans on this page.
    r->OuterRect = {top->OuterRect.Left, top->OuterRect.Top, top->OuterRect.Right,
                    top->OuterRect.Bottom};
    r->CalcRects();
    c->OuterRect.Top = 0;
    c->OuterRect.Bottom = Body[size_t(end)]->OuterRect.Bottom - top->OuterRect.Top;
    c->CalcRects();
    THtDrawInfo rd = ChildDI;
    r->ClientToParent(rd.CX, rd.CY);
    c->FillBackground(rd);
    c->DrawBorder(rd);
    return;
  }
}

void TTableElement::DrawPagedTable(const THtDrawInfo& ChildDI, const THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  const int32_t bodies = int32_t(Body.size());
  if (!s || (!HeaderFit && bodies > 0)) return;
  // A stacking context prints in its own layer's pass only, its layers inside it.
  const bool stacking = IsStackingContext() && !ZIndexes().empty();
  if (stacking && DI.ZIndex != s->ZIndex) return;
  const bool bodyRows = bodies > 0 && PageLastRow >= std::max(0, PageFirstRow);
  const bool headRows = PageLastHeaderRow >= PageFirstHeaderRow && PageLastHeaderRow >= 0;
  const bool firstPage = !FStartedOnEarlierPage;
  // A page may hold the caption alone (a caption as high as the page).
  if (!bodyRows && !headRows && !(firstPage && Caption && Shown(Caption))) return;
  const float capH = firstPage ? CaptionHeight() : 0;
  if (DI.ZIndex == s->ZIndex && s->CalculatedOpacity > 0) {
    TCaptionShift shift(*this, capH);
    if (s->Declares(TCSSProperty::cspBoxShadow) && !s->NoShadow()) DrawBoxShadow(DI, false);
    FillBackground(DI);
    // On paper the table's border lies under its cells.
    if (Flags.contains(EF::efHasBorder)) DrawFrame(DI);
  }
  if (Count() == 0) return;
  // The rows stack their boxes as on screen: a table that is a stacking context draws a
  // pass for each of its layers, the backgrounds of rows and cells in the lowest.
  if (stacking) {
    const std::vector<int32_t>& layers = ZIndexes();
    for (size_t k = 0; k < layers.size(); ++k) {
      THtDrawInfo c = ChildDI;
      c.ZIndex = layers[k];
      DrawPagedRows(c, k == 0);
    }
  } else {
    DrawPagedRows(ChildDI, DI.ZIndex == s->ZIndex);
  }
}

void TTableElement::DrawPagedRows(const THtDrawInfo& ChildDI, bool LayerMatches) {
  const int32_t heads = int32_t(Header.size()), bodies = int32_t(Body.size());
  const bool bodyRows = bodies > 0 && PageLastRow >= std::max(0, PageFirstRow);
  const bool headRows = PageLastHeaderRow >= PageFirstHeaderRow && PageLastHeaderRow >= 0;
  if (!FStartedOnEarlierPage && Caption && Shown(Caption)) Caption->Draw(SelfFlow.get(), ChildDI);
  if (headRows) {
    if (LayerMatches) FillRowBackgrounds(PageFirstHeaderRow, PageLastHeaderRow, ChildDI);
    for (int32_t h = PageFirstHeaderRow; h <= PageLastHeaderRow && h < heads; ++h)
      if (Shown(Header[size_t(h)])) Header[size_t(h)]->Draw(nullptr, ChildDI);
  }
  if (!bodyRows) return;
  // A row higher than a page shows on each page the part that lies on it.
  TSurfaceStateGuard cut;
  float top = -1e6f, bottom = 1e6f;
  const bool continued = PageFirstRow == FContinuedRow && FContinuedShown > 0;
  if (continued) top = Body[size_t(PageFirstRow)]->OuterRect.Top + FContinuedShown;
  if (!PageRowsComplete && FSplitShown > 0) {
    const float up = continued && PageLastRow == PageFirstRow ? FContinuedShown : 0;
    bottom = Body[size_t(PageLastRow)]->OuterRect.Top + up + FSplitShown;
  }
  if (top > -1e6f || bottom < 1e6f) {
    THtCanvas& surface = Document()->Surface();
    cut.Save(surface);
    surface.IntersectClip(TRectF{-1e6f, ChildDI.CY + top, 1e6f, ChildDI.CY + bottom});
  }
  if (LayerMatches) {
    // Columns the page's first row leaves to cells spanning from above.
    TTableRow* f = Body[size_t(PageFirstRow)];
    int32_t col = 0;
    for (int32_t k = 0; k < f->Count(); ++k) {
      auto* c = dynamic_cast<TTableCell*>(f->Element(k));
      if (!c || !Shown(c)) continue;
      for (; col < c->Col; ++col) DrawSpanningCellFromAbove(col, ChildDI);
      col = std::max(col, c->Col + c->ColSpan);
    }
    for (; col < FColCount; ++col) DrawSpanningCellFromAbove(col, ChildDI);
    FillRowBackgrounds(heads + PageFirstRow, heads + PageLastRow, ChildDI);
  }
  for (int32_t i = PageFirstRow; i <= PageLastRow; ++i)
    if (Shown(Body[size_t(i)])) Body[size_t(i)]->Draw(nullptr, ChildDI);
  DrawRowGroupBorders(ChildDI, heads + PageFirstRow, heads + PageLastRow);
}

void TTableElement::DrawTable(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s || (Body.empty() && Header.empty())) return;
  const bool tableDisplay = s->Display() == D::dsTable || s->Display() == D::dsInlineTable;
  if (!d->Paged && !tableDisplay) {
    const TElementOverflow o =
        s->OverflowY() != TElementOverflow::eoVisible ? s->OverflowY() : s->OverflowX();
    if (o != TElementOverflow::eoVisible && BorderRect().Height() == 0) return;
  }
  THtDrawInfo child = DI;
  ClientToParent(child.CX, child.CY);
  if (d->Paged) {
    DrawPagedTable(child, DI);
    return;
  }
  const bool layer = DI.ZIndex == s->ZIndex;
  const float capH = CaptionHeight();
  const bool opaque = s->CalculatedOpacity > 0;
  if (layer && opaque) {
    TCaptionShift shift(*this, capH);
    if (s->Declares(TCSSProperty::cspBoxShadow) && !s->NoShadow()) DrawBoxShadow(DI, false);
    FillBackground(DI);
  }
  if (Count() > 0) {
    if (IsStackingContext() && !ZIndexes().empty()) {
      for (int32_t z : ZIndexes()) {
        THtDrawInfo c = child;
        c.ZIndex = z;
        DrawTableLayer(c, layer);
      }
    } else {
      DrawTableLayer(child, layer);
    }
  }
  if (layer && opaque && Flags.contains(EF::efHasBorder)) {
    TCaptionShift shift(*this, capH);
    DrawFrame(DI);
  }
  if (Flags.contains(EF::efDesignerSelected)) DrawDesignerSelection(DI);
  // The editor's marks.
  if (!layer) return;
  THtCanvas& c = d->Surface();
  const uint32_t M = d->DesignerSelectionColor, W = 0xFFFFFFFFu;
  auto plus = [&](float X, float Y) {
    c.FillEllipse(c.GetBrush(M), X - 8, Y - 8, 16, 16);
    THtPen* p = c.GetPen(W, 3);
    c.DrawLine(p, X - 5, Y, X + 5, Y);
    c.DrawLine(p, X, Y - 5, X, Y + 5);
  };
  if (AddRowMark >= 0 && FRowCount > 0 && AddColMark < 0) {
    TTableRow* R = Row(std::min(AddRowMark, FRowCount - 1));
    const float x = R->SurfaceLeft + R->OuterRect.Left;
    const float y = R->SurfaceTop + (AddRowMark < FRowCount ? R->OuterRect.Top : R->OuterRect.Bottom);
    c.DrawRectangle(c.GetPen(M, 1), x, y - 1, CalcWidth(), 3);
    plus(x, y);
  }
  if (AddColMark >= 0 && Columns) {
    const float x = child.CX + Columns->ColumnLeft(AddColMark, 1);
    const float y = child.CY - 8;
    c.DrawRectangle(c.GetPen(M, 1), x - 1, y + 8, 3, CalcHeight());
    plus(x, y);
  }
}

}  // namespace ht
