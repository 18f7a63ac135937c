// What the form control elements share.
#include "layout/forms/form_util.h"

#include <cmath>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/style_objects.h"
#include "layout/paint/paint_util.h"

namespace ht {

void* FormWidgetHost(const THtDocument* Doc) {
  // A document laid out for print (its paging also measures it unpaged) has none.
  if (!Doc || !Doc->Control || Doc->Paged || Doc->Media == TCSSMedia::cmPrint) return nullptr;
  if (Doc->Config().Binding().HostInDesignMode(Doc->Control)) return nullptr;
  return Doc->Control;
}

float FormFontSize(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  const float px = s ? s->FontSize().ToPixels() : 16.0f;
  // A size of 0, a negative one or NaN becomes 16 as well, so callers can count on a positive,
  // finite size.
  return std::isfinite(px) && px > 0 ? px : 16.0f;
}

void SyncWidgetFont(TElement* E, IHtHostedControl& C) {
  auto* s = dynamic_cast<TElementStyle*>(E->BaseStyle());
  if (!s || !C.HasFont()) return;
  const THtFontStyles fs = s->FontStyle();
  C.SetFont(s->FontFamily(), FormFontSize(E), fs.contains(THtFontStyle::hfsBold),
            fs.contains(THtFontStyle::hfsItalic));
}

int32_t WidgetFontPoints(const TElement* E) {
  const THtDocument* d = E ? E->Document() : nullptr;
  if (!d || d->Config().Binding().Traits().WidgetSpace != THtWidgetSpace::wsViewportDevice)
    return 0;
  // The size is worked out in double first, so that a huge or non-finite one is turned away before
  // Scale makes an int32_t of it. 16 px at scale 1.5 is 12 points, scaled to 18.
  const double pt = double(FormFontSize(E)) * 72.0 / 96.0 * double(d->Surface().ScaleFactor());
  if (!std::isfinite(pt) || pt >= 1e5) return 0;
  const int32_t points = d->Surface().Scale(FormFontSize(E) * 72.0f / 96.0f);
  return points > 0 ? points : 0;
}

void SyncWidgetPoints(const TElement* E, IHtHostedControl& C) {
  const int32_t points = WidgetFontPoints(E);
  if (points > 0 && C.HasFont() && C.FontPoints() != points) C.SetFontPoints(points);
}

// Height is in device pixels already, as WidgetHeightOver returns it, so it is not scaled here;
// position and width are document pixels and are. E must not be null.
TRectF WidgetBoundsOver(const TElement* E, float Height) {
  const THtDocument* d = E->Document();
  if (!d) return TRectF{};
  const float scale = d->Surface().ScaleFactor();
  const TRectF inner = E->InnerRect();
  float x = inner.Left + E->GetRealLeft(), y = inner.Top + E->GetRealTop();
  // Widgets placed in the host's content move with it: the view's scroll
  // offset stays out.
  if (d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
    x += d->FDocOffsetX;
    y += d->FDocOffsetY;
  }
  const float left = float(RoundPx(double(x) * scale)), top = float(RoundPx(double(y) * scale));
  // The width is rounded by itself, not as the difference of two rounded edges, so scrolling does
  // not change it: 100.5 at scale 1.5 is 150.75 and gives 151.
  const float w = float(RoundPx(double(E->InnerWidth) * scale));
  return TRectF{left, top, left + std::max(0.0f, w), top + std::max(0.0f, Height)};
}

float WidgetHeightOver(const TElement* E, const IHtHostedControl& C) {
  const TBaseElementStyle* s = E->BaseStyle();
  const THtDocument* d = E->Document();
  // Written as a negation so that a NaN height also falls back to the widget's own height.
  if (!s || !d || s->Height().GetAuto() || !(E->InnerHeight > 0)) return C.Bounds().Height();
  return float(RoundPx(double(E->InnerHeight) * d->Surface().ScaleFactor()));
}

bool PlaceWidget(IHtHostedControl& C, const TRectF& R) {
  const TRectF b = C.Bounds();
  // The comparison is with the widget's current bounds, not with the last R asked for, so small
  // shifts add up until they pass one pixel.
  if (std::fabs(b.Left - R.Left) <= 1 && std::fabs(b.Top - R.Top) <= 1 &&
      std::fabs(b.Width() - R.Width()) <= 1 && std::fabs(b.Height() - R.Height()) <= 1)
    return false;
  C.SetBounds(R);
  return true;
}

void MarkHasWidget(TElement* E) {
  E->SetFlag(TElementFlag::efHasOverflow, true, true, false, nullptr);
}

void SetFocusChain(TElement* E, bool On) {
  if (TBaseElementStyle* s = E->BaseStyle()) s->ApplyPseudoClass(TCSSPseudoClass::pcFocus, On);
  E->StyleChanged(true);
  // Ancestors without a style are still told of the change, but only the element itself passes
  // true for a forced recalculation.
  for (TElement* p = E->Parent(); p; p = p->Parent()) {
    if (TBaseElementStyle* s = p->BaseStyle())
      s->ApplyPseudoClass(TCSSPseudoClass::pcFocusWithin, On);
    p->StyleChanged(false);
  }
}

float WidgetHeightInDocument(const TElement* E, const IHtHostedControl& C) {
  const THtDocument* d = E->Document();
  const float scale = d ? d->Surface().ScaleFactor() : 1.0f;
  // 30 device pixels at scale 1.5 give 20; a scale of 0 or less counts as 1, which avoids dividing
  // by zero.
  return C.Bounds().Height() / (scale > 0 ? scale : 1.0f);
}

}  // namespace ht
