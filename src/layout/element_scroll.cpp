// Scroll boxes: the scroll state of an element whose overflow is scroll or
// auto (the ranges of its bars after its flow was laid out, its scroll offsets)
// and scrolling a descendant into view.
#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "layout/element.h"
#include "layout/flow.h"
#include "layout/layout_util.h"

namespace ht {

namespace {

// Whole pixels of a layout length, saturated at the ends of the 32-bit range.
int32_t RoundSat(float V) {
  if (!(V == V)) return 0;
  const double r = std::nearbyint(double(V));
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return int32_t(-2147483647 - 1);
  return int32_t(r);
}

bool Scrolls(TElementOverflow O) {
  return O == TElementOverflow::eoScroll || O == TElementOverflow::eoAuto;
}

int32_t Clamp(int32_t Value, const THtScrollBarRange& R) {
  const int64_t most = std::max<int64_t>(0, int64_t(R.Max) - R.ViewportSize);
  return int32_t(std::clamp<int64_t>(Value, 0, most));
}

}  // namespace

// ---------------------------------------------------------------------------------
// TOverflowData

void TOverflowData::SetHOffset(int32_t Value) {
  const int32_t v = Clamp(Value, HBar);
  if (v == FHOffset) return;
  FHOffset = v;
  if (THtDocument* d = FElement ? FElement->Document() : nullptr) d->NeedRepaint = true;
}

void TOverflowData::SetVOffset(int32_t Value) {
  const int32_t v = Clamp(Value, VBar);
  if (v == FVOffset) return;
  FVOffset = v;
  if (THtDocument* d = FElement ? FElement->Document() : nullptr) d->NeedRepaint = true;
}

void TOverflowData::Updatepos() {
  FHOffset = Clamp(FHOffset, HBar);
  FVOffset = Clamp(FVOffset, VBar);
}

// ---------------------------------------------------------------------------------
// The element's side

int32_t TElement::VScrollBarWidth() const {
  return Overflow && Overflow->VVisible ? RoundSat(Overflow->BarSize) : 0;
}

int32_t TElement::HScrollBarHeight() const {
  return Overflow && Overflow->HVisible ? RoundSat(Overflow->BarSize) : 0;
}

int32_t TElement::ScrollLeft() const {
  return Overflow ? Overflow->HOffset() : 0;
}

int32_t TElement::ScrollTop() const {
  return Overflow ? Overflow->VOffset() : 0;
}

void TElement::SetScrollLeft(int32_t Value) {
  if (Overflow) Overflow->SetHOffset(Value);
}

void TElement::SetScrollTop(int32_t Value) {
  if (Overflow) Overflow->SetVOffset(Value);
}

bool TElement::UpdateScrollBars() {
  const TBaseElementStyle* s = IsText() ? nullptr : BaseStyle();
  if (!s || !Parent()) return false;
  const TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
  if (!Scrolls(ox) && !Scrolls(oy)) {
    // No longer a scroll box: its content is shown where it lies, unscrolled.
    if (!Overflow) return false;
    const int32_t oldBar = VScrollBarWidth();
    if (SizeFlags.contains(TCSSSizeFlag::sfFixedHeight)) InnerHeight += float(HScrollBarHeight());
    Overflow.reset();
    if (oldBar == 0) return false;
    if (!InFlowBlockBox(this)) InnerWidth += float(oldBar);
    return true;
  }
  if (!Overflow) {
    const THtDocument* doc = Document();
    if (!doc || !doc->Control) return false;
    Overflow = std::make_unique<TOverflowData>(this);
    SetFlag(TElementFlag::efHasOverflow, true, true, false, nullptr);
  }
  TOverflowData& o = *Overflow;
  const int32_t oldBar = VScrollBarWidth(), oldHBar = HScrollBarHeight();
  // A box of fixed height gives a horizontal bar room from its content: the
  // height it has without one.
  const bool fixedHeight = SizeFlags.contains(TCSSSizeFlag::sfFixedHeight);
  const float fullHeight = fixedHeight ? InnerHeight + float(oldHBar) : InnerHeight;
  o.HVisible = o.VVisible = false;
  if (Scrolls(oy)) {
    o.VBar.ViewportSize = std::max(0, RoundSat(fullHeight));
    if (ContentHeight > fullHeight) {
      o.VBar.Max = RoundSat(std::max(ContentHeight, float(o.VBar.ViewportSize)));
      o.VVisible = true;
    } else {
      o.VBar.Max = RoundSat(CalcHeight());
      o.VVisible = oy == TElementOverflow::eoScroll;
    }
  }
  float room = CalcWidth() - OuterDeltaX();
  if (o.VVisible && o.VBar.Max > o.VBar.ViewportSize) room -= o.BarSize;
  if ((room < ContentWidth - 1 && Scrolls(ox)) || ox == TElementOverflow::eoScroll) {
    // The bar's view is the room the content is shown in.
    o.HBar.Max = RoundSat(ContentWidth);
    o.HBar.ViewportSize = std::max(0, RoundSat(room));
    o.HVisible = true;
    if (o.VVisible) o.VBar.ViewportSize = std::max(0, RoundSat(fullHeight - o.BarSize));
  } else {
    o.HBar.Max = o.HBar.ViewportSize;
  }
  o.Updatepos();
  if (fixedHeight) InnerHeight = std::max(0.0f, fullHeight - float(HScrollBarHeight()));
  const int32_t bar = VScrollBarWidth();
  if (bar == oldBar) return false;
  // The bar takes its room from the content (in-flow blocks take their width
  // from their container again).
  if (!InFlowBlockBox(this)) InnerWidth = std::max(0.0f, InnerWidth - float(bar - oldBar));
  return true;
}

void TElement::ScrollIntoView(TElement* E) {
  if (!Overflow || !E || E == this || !Overflow->VVisible) return;
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !Scrolls(s->OverflowY())) return;
  bool below = false;
  for (const TElement* p = E->Parent(); p; p = p->Parent())
    if (p == this) {
      below = true;
      break;
    }
  if (!below) return;
  // E's box relative to the top of this box's content.
  const float dy = E->GetRealTop() - GetRealTop() - (OuterRect.Top + TopDelta());
  const float top = E->OuterRect.Top + dy, bottom = E->OuterRect.Bottom + dy;
  const float h = InnerHeight;
  const float v = float(Overflow->VOffset());
  if (bottom > h)
    Overflow->SetVOffset(RoundSat(std::min(top + v, bottom + v - h)));
  else if (top < 0)
    Overflow->SetVOffset(RoundSat(top + v));
}

}  // namespace ht
