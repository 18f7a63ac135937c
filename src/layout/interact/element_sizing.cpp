// User sizing of an element: by its right and bottom edges or by the eight
// designer handles. Mouse moves set the user size the layout reads; the end
// of sizing writes it into the element's width and height CSS.
#include <algorithm>
#include <cmath>

#include "core/base/string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

using EF = TElementFlag;
using R = TElementResize;

bool ResizesH(R V) { return V == R::erBoth || V == R::erHorizontal; }
bool ResizesV(R V) { return V == R::erBoth || V == R::erVertical; }

int32_t RoundAtLeast1(float V) {
  if (!(V > 1)) return 1;
  return int32_t(std::min(std::lround(V), long(1) << 24));
}

}  // namespace

void TElement::SetUserWidth(int32_t Value) {
  if (THtDocument* d = Document(); d && d->SizingElement == this) d->SizingUserWidth = Value;
}

void TElement::SetUserHeight(int32_t Value) {
  if (THtDocument* d = Document(); d && d->SizingElement == this) d->SizingUserHeight = Value;
}

void TElement::BeginSizing(bool Horizontal, bool Vertical, float X, float Y) {
  (void)X, (void)Y;
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  d->SizingElement = this;
  if (Horizontal && ResizesH(s->Resize())) Flags.include(EF::efHSizeTracking);
  if (Vertical && ResizesV(s->Resize())) Flags.include(EF::efVSizeTracking);
  d->ActiveResizeHandle = Horizontal && Vertical ? 8 : Vertical ? 7 : Horizontal ? 5 : 0;
}

void TElement::EndSizing() {
  Flags.exclude(EF::efHSizeTracking);
  Flags.exclude(EF::efVSizeTracking);
}

void TElement::SizeMove(float X, float Y) {
  THtDocument* d = Document();
  if (!d) return;
  const float x = X - GetRealLeft(), y = Y - GetRealTop();
  const TRectF b = BorderRect();
  const int32_t h = d->ActiveResizeHandle;
  const bool designer = Flags.contains(EF::efDesignerSelected);
  const bool img = Tag() == u"img";
  const bool picture = img || Tag() == u"svg";
  if (Flags.contains(EF::efHSizeTracking)) {
    // The point is on the moving border edge: the width is what lies between
    // it and the other border edge, less the paddings and borders.
    const float dx = InnerDeltaX() + BorderLeft + BorderRight;
    const float w = (h == 1 || h == 4 || h == 6) ? b.Right - x - dx : x - b.Left - dx;
    int32_t nw = RoundAtLeast1(w);
    const int32_t uw = GetUserWidth();
    // A jump to the opposite side of the element is ignored.
    if (uw > 0 && nw < 10 && uw - nw > 20) nw = uw;
    SetUserWidth(nw);
    if (d->ProportionalImageResize && picture && !d->FreeResize && InnerWidth != 0)
      SetUserHeight(int32_t(std::lround(float(GetUserWidth()) * InnerHeight / InnerWidth)));
    d->Cursor = THtCursor::hcSizeWE;
    if (!designer || img) d->NeedRecalc = true;
    d->NeedRepaint = true;
  }
  if (Flags.contains(EF::efVSizeTracking)) {
    const float dy = InnerDeltaY() + BorderTop + BorderBottom;
    const float hh = (h == 1 || h == 2 || h == 3) ? b.Bottom - y - dy : y - b.Top - dy;
    SetUserHeight(RoundAtLeast1(hh));
    const bool corner = h == 1 || h == 3 || h == 6 || h == 8;
    if ((corner || d->ProportionalImageResize) && (IsImageElement() || img) &&
        !d->FreeResize && InnerWidth != 0 && InnerHeight != 0)
      SetUserWidth(int32_t(std::lround(float(GetUserHeight()) * InnerWidth / InnerHeight)));
    d->Cursor = THtCursor::hcSizeNS;
    if (!designer || img) d->NeedRecalc = true;
    d->NeedRepaint = true;
  }
}

void TElement::ApplyUserSize() {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  const TBoxSizing sizing = s->BoxSizing();
  int32_t w = GetUserWidth(), h = GetUserHeight();
  if (w > 0) {
    if (sizing == TBoxSizing::bsBorderbox)
      w += int32_t(std::lround(InnerDeltaX() + BorderLeft + BorderRight));
    else if (sizing == TBoxSizing::bsPaddingbox)
      w += int32_t(std::lround(PaddingLeft() + PaddingRight()));
    AddCSS(u"width:" + IntToStr(w) + u"px !important;", true, 0);
  }
  if (h > 0) {
    if (sizing == TBoxSizing::bsBorderbox)
      h += int32_t(std::lround(InnerDeltaY() + BorderTop + BorderBottom));
    else if (sizing == TBoxSizing::bsPaddingbox)
      h += int32_t(std::lround(PaddingTop + PaddingBottom));
    AddCSS(u"height:" + IntToStr(h) + u"px !important;", true, 0);
  }
  d->NeedRecalc = true;
  EndSizing();
}

}  // namespace ht
