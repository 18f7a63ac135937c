// Scroll boxes: the scroll state of an element whose overflow is scroll or
// auto (the ranges of its bars after its flow was laid out, its scroll offsets,
// the framework bars that show them and the user's moves of those bars),
// scrolling a descendant into view, and the document's view scroll position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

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

int32_t Clamp(int32_t Value, const TOverflowBar& R) {
  const int64_t most = std::max<int64_t>(0, int64_t(R.Max) - R.ViewportSize);
  return int32_t(std::clamp<int64_t>(Value, 0, most));
}

// The height of E's box with an inner height of FullHeight and no horizontal
// bar: the box is measured before its outer rectangle gets this pass's height.
float BoxHeight(const TElement& E, float FullHeight) {
  return FullHeight + E.InnerDeltaY() + E.OuterDeltaY();
}

// The ranges in the viewport-size model (Qt): the vertical bar's view is the
// height shown, the horizontal bar's the room the content is shown in.
void SetViewportRanges(const TElement& E, TOverflowData& O, TElementOverflow OX,
                       TElementOverflow OY, float FullHeight) {
  if (Scrolls(OY)) {
    O.VBar.ViewportSize = std::max(0, RoundSat(FullHeight));
    if (E.ContentHeight > FullHeight) {
      O.VBar.Max = RoundSat(std::max(E.ContentHeight, float(O.VBar.ViewportSize)));
      O.VVisible = true;
    } else {
      // All of the box in view: nothing to scroll, no bar for auto.
      O.VBar.Max = std::max(0, RoundSat(BoxHeight(E, FullHeight)));
      O.VBar.ViewportSize = O.VBar.Max;
      O.VVisible = OY == TElementOverflow::eoScroll;
    }
  }
  float room = E.CalcWidth() - E.OuterDeltaX();
  if (O.VVisible && O.VBar.Max > O.VBar.ViewportSize) room -= O.BarSize;
  if ((room < E.ContentWidth - 1 && Scrolls(OX)) || OX == TElementOverflow::eoScroll) {
    O.HBar.Max = RoundSat(E.ContentWidth);
    O.HBar.ViewportSize = std::max(0, RoundSat(room));
    O.HVisible = true;
    if (O.VVisible) O.VBar.ViewportSize = std::max(0, RoundSat(FullHeight - O.BarSize));
  } else {
    O.HBar.Max = O.HBar.ViewportSize;
  }
}

// The ranges in the page-size model (wxWidgets): page size, large change and
// maximum in whole pixels. The decisions are those of the other model; the
// horizontal page is the box's width (at most the content's), its large
// change the content's width.
void SetPageRanges(const TElement& E, TOverflowData& O, TElementOverflow OX, TElementOverflow OY,
                   float FullHeight) {
  TOverflowBar& v = O.VBar;
  TOverflowBar& h = O.HBar;
  if (Scrolls(OY)) {
    if (E.ContentHeight > FullHeight) {
      const int32_t page = std::max(0, RoundSat(FullHeight));
      v.LargeChange = std::max(page, 1);
      v.Max = RoundSat(std::max({E.ContentHeight, float(page), 0.0f}));
      v.ViewportSize = page;
      O.VVisible = true;
    } else {
      v.LargeChange = std::max(RoundSat(FullHeight), 1);
      v.Max = std::max(0, RoundSat(BoxHeight(E, FullHeight)));
      v.ViewportSize = v.Max;
      O.VVisible = OY == TElementOverflow::eoScroll;
    }
  }
  float room = E.CalcWidth() - E.OuterDeltaX();
  if (O.VVisible && v.Max > v.ViewportSize) room -= O.BarSize;
  if ((room < E.ContentWidth - 1 && Scrolls(OX)) || OX == TElementOverflow::eoScroll) {
    // (A page of one pixel at least, but never more than the range: an empty
    // content keeps a page of 0; a step of one pixel at least.)
    const int32_t content = std::max(0, RoundSat(E.ContentWidth));
    h.LargeChange = std::max(content, 1);
    h.Max = content;
    h.ViewportSize =
        std::max(std::min(RoundSat(E.CalcWidth()), content), std::min(1, content));
    O.HVisible = true;
    if (O.VVisible) {
      const int32_t page = std::min(std::max(0, RoundSat(FullHeight - O.BarSize)), v.Max);
      v.LargeChange = std::max(page, 1);
      v.ViewportSize = page;
    }
  } else {
    h.Max = h.ViewportSize;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// TOverflowData

TOverflowData::TOverflowData(TElement* AElement) : FElement(AElement) {
  CreateBars();
  if (VBar.Bar) InitialVBarHeight = VBar.Bar->Bounds().Height();
}

TOverflowData::~TOverflowData() {
  for (TOverflowBar* bar : {&HBar, &VBar})
    if (bar->Bar) bar->Bar->OnChange = nullptr;
}

void TOverflowData::CreateBars() {
  THtDocument* d = FElement ? FElement->Document() : nullptr;
  FHost = d ? d->Control : nullptr;
  if (!FHost) return;
  IHtBinding& b = d->Config().Binding();
  HBar.Bar = b.CreateScrollBar(FHost, false);
  VBar.Bar = b.CreateScrollBar(FHost, true);
  for (TOverflowBar* bar : {&HBar, &VBar})
    if (bar->Bar) {
      bar->Bar->SetVisible(false);
      bar->Bar->OnChange = [this] { Change(); };
    }
  if (VBar.Bar) {
    // The layout gives the bar the room the framework bar takes.
    const float t = VBar.Bar->Thickness();
    if (t >= 1 && t <= 100) BarSize = t;
  }
}

void TOverflowData::FollowHost() {
  const THtDocument* d = FElement ? FElement->Document() : nullptr;
  if (!d || d->Control == FHost) return;
  for (TOverflowBar* bar : {&HBar, &VBar})
    if (bar->Bar) {
      bar->Bar->OnChange = nullptr;
      bar->Bar.reset();
      bar->ShownLargeChange = -1;
    }
  CreateBars();
  // The new bars show what the old ones did.
  ShowValue(HBar, FHOffset);
  ShowValue(VBar, FVOffset);
  for (TOverflowBar* bar : {&HBar, &VBar})
    if (bar->Bar) {
      bar->Bar->SetBounds(bar->Bounds);
      bar->Bar->SetVisible(bar->Visible);
    }
}

void TOverflowData::ShowValue(TOverflowBar& B, int32_t Value) {
  IHtScrollBar* bar = B.Bar.get();
  if (!bar) return;
  // Set from code: the change callback is detached meanwhile, so that only the
  // user's moves come back through Change.
  std::function<void()> saved = std::move(bar->OnChange);
  bar->OnChange = nullptr;
  struct TReattach {
    IHtScrollBar* Bar;
    std::function<void()>& Saved;
    ~TReattach() { Bar->OnChange = std::move(Saved); }
  } reattach{bar, saved};
  const THtDocument* d = FElement ? FElement->Document() : nullptr;
  if (d && d->Config().Binding().Traits().ScrollBarModel ==
               THtScrollBarModel::sbPageSizeLargeChangeMax) {
    // One call per change of the range, in whole pixels.
    if (bar->ViewportSize() != float(B.ViewportSize) || bar->Max() != float(B.Max) ||
        B.ShownLargeChange != B.LargeChange) {
      bar->SetPageRange(B.ViewportSize, B.LargeChange, B.Max);
      B.ShownLargeChange = B.LargeChange;
    }
  } else if (bar->ViewportSize() != float(B.ViewportSize) || bar->Max() != float(B.Max)) {
    bar->SetRange(float(B.ViewportSize), float(B.Max));
  }
  if (bar->Position() != float(Value)) bar->SetPosition(float(Value));
}

void TOverflowData::SetOffset(TOverflowBar& B, int32_t& Offset, int32_t Value) {
  const int32_t v = Clamp(Value, B);
  if (v == Offset) return;
  ShowValue(B, v);
  Offset = v;
  if (THtDocument* d = FElement ? FElement->Document() : nullptr) d->Repaint();
}

void TOverflowData::SetHOffset(int32_t Value) {
  SetOffset(HBar, FHOffset, Value);
}

void TOverflowData::SetVOffset(int32_t Value) {
  SetOffset(VBar, FVOffset, Value);
}

void TOverflowData::Change() {
  TElement* e = FElement;
  THtDocument* d = e ? e->Document() : nullptr;
  if (VBar.Bar) SetVOffset(RoundSat(VBar.Bar->Position()));
  if (HBar.Bar) SetHOffset(RoundSat(HBar.Bar->Position()));
  if (!d) return;
  d->NeedRepaint = true;
  // Last: the handler may take the element (and this object) away.
  e->RunImmediateEvent(u"scroll");
}

void TOverflowData::RangesChanged() {
  FollowHost();
  FHOffset = Clamp(FHOffset, HBar);
  FVOffset = Clamp(FVOffset, VBar);
  ShowValue(HBar, FHOffset);
  ShowValue(VBar, FVOffset);
}

void TOverflowData::SetBarVisible(TOverflowBar& B, bool Value) {
  B.Visible = Value;
  if (B.Bar && B.Bar->Visible() != Value) B.Bar->SetVisible(Value);
}

void TOverflowData::SetBarBounds(TOverflowBar& B, const TRect& R) {
  B.Bounds = R;
  if (B.Bar && !(B.Bar->Bounds() == R)) B.Bar->SetBounds(R);
}

void TOverflowData::Hide() {
  SetBarVisible(HBar, false);
  SetBarVisible(VBar, false);
}

void TOverflowData::Updatepos() {
  TElement* e = FElement;
  THtDocument* d = e ? e->Document() : nullptr;
  const TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  FollowHost();
  if (!d || !s || !e->Visible() || d->Paged) {
    Hide();
    return;
  }
  // The border box on the surface, in device pixels.
  const TRectF b = e->BorderRect();
  const TPoint tl = e->ClientToDestCanvas(TPoint{RoundSat(b.Left), RoundSat(b.Top)});
  const TPoint br = e->ClientToDestCanvas(TPoint{RoundSat(b.Right), RoundSat(b.Bottom)});
  const float scale = d->Surface().ScaleFactor();
  // Bars placed in the document's content move with it: the view's scroll
  // offset is taken out again (both ways alike).
  const bool content = d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsContent;
  const int32_t dx = content ? RoundSat(d->FDocOffsetX * scale) : 0;
  const int32_t dy = content ? RoundSat(d->FDocOffsetY * scale) : 0;
  const TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
  const bool h = ox == TElementOverflow::eoScroll ||
                 (ox == TElementOverflow::eoAuto && HBar.Max > HBar.ViewportSize);
  const bool v = oy == TElementOverflow::eoScroll ||
                 (oy == TElementOverflow::eoAuto && VBar.Max > VBar.ViewportSize);
  const int32_t thick = RoundSat(BarSize);
  SetBarVisible(HBar, h);
  SetBarVisible(VBar, v);
  // Boxes far out (lengths saturated at the 32-bit range) keep their bars at the
  // range's end: every sum is taken in 64 bits and clamped.
  const auto sat = [](int64_t V) {
    return int32_t(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
  };
  if (h) {
    // As wide as the border box (not the margin box: a bar over the margin
    // would stand outside the box it scrolls).
    const int32_t w =
        sat(std::max<int64_t>(0, int64_t(RoundSat((b.Right - b.Left) * scale)) - (v ? thick : 0)));
    const int32_t left = sat(int64_t(tl.X) - dx), top = sat(int64_t(br.Y) - thick - dy);
    SetBarBounds(HBar, TRect{left, top, sat(int64_t(left) + w), sat(int64_t(top) + thick)});
  }
  if (v) {
    const int32_t height =
        std::max(0, RoundSat((e->InnerHeight + e->PaddingTop + e->PaddingBottom) * scale));
    const int32_t left = sat(int64_t(br.X) - thick - dx), top = sat(int64_t(tl.Y) - dy);
    const int32_t right = sat(int64_t(left) + thick), bottom = sat(int64_t(top) + height);
    const TRect& old = VBar.Bounds;
    if (old.Left != left || old.Top != top || old.Bottom != bottom) {
      SetBarBounds(VBar, TRect{left, top, right, bottom});
      d->NeedRepaint = true;
    }
  }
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

void TElement::UpdateScrollBarPositions() {
  // Without recursion: trees may be deep. Only branches holding scroll boxes
  // or hosted widgets are entered (efHasOverflow marks them and their
  // ancestors).
  std::vector<std::pair<TElement*, bool>> work{{this, false}};
  while (!work.empty()) {
    auto [e, hidden] = work.back();
    work.pop_back();
    if (!e->Flags.contains(TElementFlag::efHasOverflow)) continue;
    const TBaseElementStyle* s = e->BaseStyle();
    hidden = hidden || !s || s->Display() == TDisplayStyle::dsNone || !e->Visible();
    if (e->Overflow) {
      if (hidden)
        e->Overflow->Hide();
      else
        e->Overflow->Updatepos();
    }
    e->UpdateControlPositions(!hidden);
    for (int32_t i = e->Count() - 1; i >= 0; --i)
      if (auto* c = dynamic_cast<TElement*>(e->GetNode(i)); c && !c->IsText())
        work.emplace_back(c, hidden);
    for (TStyledHTMLNode* p : {e->PseudoAfter(), e->PseudoBefore()})
      if (auto* c = dynamic_cast<TElement*>(p)) work.emplace_back(c, hidden);
  }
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
  const THtDocument* d = Document();
  if (!d) return false;
  if (!Overflow) {
    if (!d->Control) return false;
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
  if (d->Config().Binding().Traits().ScrollBarModel ==
      THtScrollBarModel::sbPageSizeLargeChangeMax)
    SetPageRanges(*this, o, ox, oy, fullHeight);
  else
    SetViewportRanges(*this, o, ox, oy, fullHeight);
  o.RangesChanged();
  if (fixedHeight) InnerHeight = std::max(0.0f, fullHeight - float(HScrollBarHeight()));
  const int32_t bar = VScrollBarWidth();
  if (bar == oldBar) return false;
  // The bar takes its room from the content (in-flow blocks take their width
  // from their container again).
  if (!InFlowBlockBox(this)) InnerWidth = std::max(0.0f, InnerWidth - float(bar - oldBar));
  return true;
}

// ---------------------------------------------------------------------------------
// The document's view

int32_t THtDocument::ScrollLeft() const {
  return RoundSat(-FDocOffsetX);
}

int32_t THtDocument::ScrollTop() const {
  return RoundSat(-FDocOffsetY);
}

void THtDocument::SetScrollLeft(int32_t Value) {
  FDocOffsetX = -float(Value);
  Repaint();
}

void THtDocument::SetScrollTop(int32_t Value) {
  FDocOffsetY = -float(Value);
  Repaint();
}

int32_t THtDocument::DocOffsetX() const {
  return RoundSat(FDocOffsetX);
}

int32_t THtDocument::DocOffsetY() const {
  return RoundSat(FDocOffsetY);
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
