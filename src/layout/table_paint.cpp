// Painting of tables: the table's background and shadow below its caption,
// the row and cell backgrounds of a row range before any cell content, the
// rows with their cells, row-group borders and the table border (over the
// cells on screen, under them on paper), and the editor's add-row and
// add-column marks.
#include <algorithm>

#include "canvas/canvas.h"
#include "css/element_style.h"
#include "layout/flow.h"
#include "layout/layout_util.h"
#include "layout/paint_util.h"
#include "layout/table_element.h"

namespace ht {

using D = TDisplayStyle;
using EF = TElementFlag;

namespace {

// False for a null element and for one without a style, so callers can pass a missing row or
// caption.
bool Shown(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Display() != D::dsNone;
}

// Moves the table's top below its caption while its own box is painted.
struct TCaptionShift {
  // Only Top moves, so the box also gets shorter: with Top 10, Bottom 110 and a shift of 20 the
  // painted box runs from 30 to 110. The destructor puts back the rectangle and the inner size, so
  // an instance must be gone before the rows are drawn.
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
  // DrawTableLayer paints rows straight from Header and Body and never calls a group's Draw, so
  // the groups get their drawn flag here.
  for (TElement* g : {THead, TFoot})
    if (g) g->Flags.include(EF::efDrawn);
  for (TElement* g : TBodies) g->Flags.include(EF::efDrawn);
  TElement::Draw(Flow, DI);
}

void TTableElement::FillBackground(const THtDrawInfo& DI) {
  TElement::FillBackground(DI);
  const TBaseElementStyle* s = BaseStyle();
  // With a table display DrawTableLayer fills the rows itself, layer by layer; this branch serves
  // the other displays, so the two conditions must stay opposites.
  if (!s || s->Display() == D::dsTable || s->Display() == D::dsInlineTable || FRowCount == 0) return;
  THtDrawInfo child = DI;
  ClientToParent(child.CX, child.CY);
  FillRowBackgrounds(0, FRowCount - 1, child);
}

// Both bounds are inclusive, and a First beyond Last paints nothing. DI must carry the table's
// content origin, not its parent's.
void TTableElement::FillRowBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d) return;
  Last = std::min(Last, FRowCount - 1);
  // All row backgrounds go down before the first cell background. In a single pass, a later row
  // would paint over a cell that spans down into it.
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
    // Copied afresh for each row, as ClientToParent adds to the origin and offsets would otherwise
    // pile up from row to row.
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
  // Header rows take the first indexes and body rows follow: with 2 header rows and an FRowCount
  // of 7 the fills cover 0 to 1 and 2 to 6.
  const int32_t heads = int32_t(Header.size());
  if (heads > 0) {
    if (LayerMatches && tableDisplay) FillRowBackgrounds(0, heads - 1, ChildDI);
    for (TTableRow* r : Header)
      if (Shown(r) && r->IntersectsView(ChildDI.CX, ChildDI.CY)) r->Draw(nullptr, ChildDI);
  }
  if (Body.empty()) return;
  if (LayerMatches && tableDisplay) FillRowBackgrounds(heads, FRowCount - 1, ChildDI);
  // Row groups with a border: one rectangle from the first row to the last.
  for (TElement* g : TBodies) {
    TBaseElementStyle* gs = g->BaseStyle();
    if (!gs || !s) continue;
    gs->CalculatedOpacity = s->CalculatedOpacity;
    if (gs->ZIndex != ChildDI.ZIndex || !g->Flags.contains(EF::efHasBorder)) continue;
    TElement* first = nullptr;
    TElement* last = nullptr;
    for (int32_t k = 0; k < g->Count(); ++k)
      if (TElement* e = g->Element(k); e && e->Tag() == u"tr") {
        if (!first) first = e;
        last = e;
      }
    if (!first) continue;
    // The group's rectangle is derived from its rows at each painting: rows at 0 to 20 and 40 to
    // 60 give a border from 0 to 60.
    g->OuterRect = first->OuterRect;
    g->OuterRect.Bottom = last->OuterRect.Bottom;
    g->DrawBorder(ChildDI);
  }
  for (TTableRow* r : Body) {
    if (!Shown(r)) continue;
    // Rows whose spanning cells reach down are drawn while any of it is in view.
    bool inView = r->IntersectsView(ChildDI.CX, ChildDI.CY);
    // A row 30 high at top 100 with a MaxSpanHeight of 90 is tested as 100 to 190.
    if (!inView && !r->SpanHeights.empty()) {
      const TRectF b = r->BorderRect();
      inView = RectInView(OffsetRectF({b.Left, b.Top, b.Right, b.Top + r->MaxSpanHeight()},
                                      ChildDI.CX, ChildDI.CY));
    }
    if (inView) r->Draw(nullptr, ChildDI);
  }
}

void TTableElement::DrawTable(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  // Without any row nothing is painted, not even the caption or the background.
  if (!d || !s || (Body.empty() && Header.empty())) return;
  const bool tableDisplay = s->Display() == D::dsTable || s->Display() == D::dsInlineTable;
  if (!d->Paged && !tableDisplay) {
    const TElementOverflow o =
        s->OverflowY() != TElementOverflow::eoVisible ? s->OverflowY() : s->OverflowX();
    if (o != TElementOverflow::eoVisible && BorderRect().Height() == 0) return;
  }
  // The child origin is taken before any caption shift, so the caption and rows keep their
  // laid-out places.
  THtDrawInfo child = DI;
  ClientToParent(child.CX, child.CY);
  const bool layer = DI.ZIndex == s->ZIndex;
  const float capH = CaptionHeight();
  const bool opaque = s->CalculatedOpacity > 0;
  if (layer && opaque) {
    TCaptionShift shift(*this, capH);
    if (s->Declares(TCSSProperty::cspBoxShadow) && !s->NoShadow()) DrawBoxShadow(DI, false);
    FillBackground(DI);
    // On paper the table's border lies under its cells.
    if (d->Paged && Flags.contains(EF::efHasBorder)) DrawBorder(DI);
  }
  if (Count() > 0) {
    // A stacking context paints its content once per listed z-index, and elements compare their
    // own ZIndex with the one passed; otherwise the content is painted once, in the caller's
    // layer.
    if (IsStackingContext() && !ZIndexes.empty()) {
      for (int32_t z : ZIndexes) {
        THtDrawInfo c = child;
        c.ZIndex = z;
        DrawTableLayer(c, layer);
      }
    } else {
      DrawTableLayer(child, layer);
    }
  }
  // The border needs a shift of its own, since the first one ended with its block before the cells
  // were drawn.
  if (layer && opaque && !d->Paged && Flags.contains(EF::efHasBorder)) {
    TCaptionShift shift(*this, capH);
    DrawBorder(DI);
  }
  if (Flags.contains(EF::efDesignerSelected)) DrawDesignerSelection(DI);
  // The editor's marks (screen only).
  if (d->Paged || !layer) return;
  THtCanvas& c = d->Surface();
  const uint32_t M = d->DesignerSelectionColor, W = 0xFFFFFFFFu;
  auto plus = [&](float X, float Y) {
    c.FillEllipse(c.GetBrush(M), X - 8, Y - 8, 16, 16);
    THtPen* p = c.GetPen(W, 3);
    c.DrawLine(p, X - 5, Y, X + 5, Y);
    c.DrawLine(p, X, Y - 5, X, Y + 5);
  };
  // A mark equal to the row count means after the last row: with 3 rows, mark 1 lies at the top of
  // row 1 and mark 3 at the bottom of row 2. A negative mark means none, and a column mark
  // suppresses the row mark.
  if (AddRowMark >= 0 && FRowCount > 0 && AddColMark < 0) {
    TTableRow* R = Row(std::min(AddRowMark, FRowCount - 1));
    const float x = R->SurfaceLeft + R->OuterRect.Left;
    const float y = R->SurfaceTop + (AddRowMark < FRowCount ? R->OuterRect.Top : R->OuterRect.Bottom);
    c.DrawRectangle(c.GetPen(M, 1), x, y - 1, CalcWidth(), 3);
    plus(x, y);
  }
  if (AddColMark >= 0 && Columns) {
    const float x = child.CX + Columns->ColumnLeft(AddColMark, 1);
    // Raised by 8, the disc's radius, so that it rests on the table's top edge; the bar adds the 8
    // back and starts at the edge itself.
    const float y = child.CY - 8;
    c.DrawRectangle(c.GetPen(M, 1), x - 1, y + 8, 3, CalcHeight());
    plus(x, y);
  }
}

}  // namespace ht
