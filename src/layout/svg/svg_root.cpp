// The `svg` root: its size in the page, the mapping of its user units onto
// its content box, the lazy preparation of its subtree, and the shapes a point
// hits, by their geometry.
#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/base/string_parser.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/paint/paint_util.h"
#include "layout/svg/svg_element.h"

namespace ht {

using D = TDisplayStyle;
using EF = TElementFlag;

// Maps an "svg" element onto the page. HasIntrinsicSize settles the box and, as a side effect, the
// two ratios of pixels per user unit, which UserMatrix applies for drawing and LocalPoint undoes
// for hit tests. The subtree stays unstyled and without boxes until the first Draw that gets past
// the view test, when PrepareChildren builds it in the root's own flow; other methods check
// ChildrenPrepared to keep to that. Drawing puts one matrix on the canvas and draws the children
// at the origin.
HT_NODE_CLASS_IMPL(TSVGElement, TElement)

namespace {

// The deepest shape among Parent's SVG children under the point (in Parent's
// user units), or null. Shapes are hit by their geometry, the last drawn first.
TElement* SVGShapeAt(TElement* Parent, float X, float Y) {
  for (int32_t i = Parent->Count() - 1; i >= 0; --i) {
    auto* e = dynamic_cast<TSVGBaseElement*>(Parent->Element(i));
    if (!e) continue;
    const TBaseElementStyle* s = e->BaseStyle();
    if (!s || s->Display() == D::dsNone || !e->Visible() ||
        s->PointerEvents() == TCSSPointerEvents::peNone)
      continue;
    // Each child starts from a fresh copy, because UntransformPoint rewrites the point for that
    // child and its siblings still need the parent's units.
    TPointF p{X, Y};
    e->UntransformPoint(p);
    if (!e->ContainsPoint(p.X, p.Y)) continue;
    if (TElement* inner = SVGShapeAt(e, p.X, p.Y)) return inner;
    return e;
  }
  return nullptr;
}

}  // namespace

TSVGElement::~TSVGElement() = default;

THtNodeClass TSVGElement::GetElementClass(StringView Tag, THtNode* ARoot) {
  if (SameTextAscii(Tag, u"a")) return &TSVGAElement::StaticClass();
  if (Tag.empty()) return nullptr;
  return TElement::GetElementClass(Tag, ARoot);
}

// The root needs the SVG style too: TSVGElementStyle::Inherit copies fill, stroke and the like
// from a parent only if the parent's style is of this type.
std::unique_ptr<TBaseElementStyle> TSVGElement::NewStyleObject() const {
  return TBaseElementStyle::New<TSVGElementStyle>(*this);
}

void TSVGElement::ParseAttribute(StringView Param, StringView Value) {
  static constexpr StringView kDeclarations[] = {
      u"display",         u"fill",      u"fill-opacity", u"font-size",      u"opacity",
      u"shape-rendering", u"stroke",    u"stroke-width", u"stroke-opacity", u"stroke-linejoin",
      u"stroke-linecap",  u"transform", u"text-anchor"};
  bool declared = false;
  for (StringView d : kDeclarations)
    if (SVGAttrIs(Param, d)) {
      AddVirtualCSS2(d, Value);
      declared = true;
      break;
    }
  if (declared) {
  } else if (SVGAttrIs(Param, u"font-family")) {
    AddVirtualCSS(u"font-family: '" + String(Value) + u"'");
  } else if (SVGAttrIs(Param, u"preserveaspectratio")) {
    // Only the scaling mode is kept: "xMidYMid slice" gives paSlice, and "xMidYMid" alone gives
    // paMeet.
    const StringView v = Value;
    if (v == u"none")
      PreserveAspect = TPreserveAspectRatio::paNone;
    else if (v.ends_with(u"slice"))
      PreserveAspect = TPreserveAspectRatio::paSlice;
    else
      PreserveAspect = TPreserveAspectRatio::paMeet;
  } else if (SVGAttrIs(Param, u"viewbox")) {
    HasViewBox = true;
    TStringParser sp(Value);
    // The reads must stay in this order. The rectangle holds edges, not a size: "10 20 100 50" is
    // stored as 10, 20, 110, 70.
    const double x = sp.ReadNum(), y = sp.ReadNum(), w = sp.ReadNum(), h = sp.ReadNum();
    ViewBox = TRectF{float(x), float(y), float(x + w), float(y + h)};
  } else if (Param == u"x" || Param == u"X") {
    AddVirtualCSS2(u"left", Value);
  } else if (Param == u"y" || Param == u"Y") {
    AddVirtualCSS2(u"top", Value);
  }
  TElement::ParseAttribute(Param, Value);
}

// Besides W and H this sets Nested, VXRatio and VYRatio, so it has to run before Draw, UserMatrix
// or LocalPoint can give right results.
bool TSVGElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = true;
  if (Parent()) Nested = dynamic_cast<TSVGBaseElement*>(Parent()) != nullptr;
  const TBaseElementStyle* s = BaseStyle();
  const float zoom = s ? s->Zoom : 1.0f;
  TMeasure mw, mh;
  if (s) {
    mw = s->Width();
    mh = s->Height();
  }
  const bool hasW = s && !mw.GetAuto(), hasH = s && !mh.GetAuto();
  const float maxW = MaxWidth(), maxH = MaxHeight();
  auto capped = [](float V, float Max) { return Max > 0 ? std::min(V, Max) : V; };
  const float wpx = hasW ? mw.ToPixels() : 0, hpx = hasH ? mh.ToPixels() : 0;
  const float wWhole = hasW ? float(mw.ToPixelsRounded()) : 0;
  const float hWhole = hasH ? float(mh.ToPixelsRounded()) : 0;
  if (!HasViewBox) {
    VXRatio = VYRatio = zoom;
    W = hasW ? capped(wWhole, std::round(maxW)) : 300;
    H = hasH ? capped(hWhole, std::round(maxH)) : 150;
  } else {
    const double vw = double(ViewBox.Right) - ViewBox.Left;
    const double vh = double(ViewBox.Bottom) - ViewBox.Top;
    // Pixels per user unit: a width of 100 over a viewBox 50 wide gives 2 at zoom 1. An unknown
    // length or an empty viewBox leaves 1.
    VXRatio = vw > 0 && hasW ? capped(wpx, maxW) * zoom / vw : 1;
    VYRatio = vh > 0 && hasH ? capped(hpx, maxH) * zoom / vh : 1;
    // With one length given, the other follows from the viewBox: height 50 with a viewBox of 200
    // by 100 gives a ratio of 0.5 and so a width of 100.
    if (hasH && !hasW) {
      VXRatio = VYRatio;
      W = float(Trunc(vw * VXRatio));
      H = hWhole;
    } else if (hasW && !hasH) {
      VYRatio = VXRatio;
      H = float(Trunc(vh * VYRatio));
      W = capped(wWhole, std::round(maxW));
    } else if (!hasW && !hasH) {
      const D d = s ? s->Display() : D::dsInline;
      if (d == D::dsInline || d == D::dsInlineBlock) {
        // The nearest ancestor whose width is known, else the view.
        float avail = 0;
        for (const TElement* c = Parent(); c && avail <= 0; c = c->Parent()) avail = c->InnerWidth;
        if (const THtDocument* doc = Document(); avail <= 0 && doc) avail = float(doc->ClientWidth);
        if (avail <= 0) avail = 300;
        avail -= OuterDeltaX() + InnerDeltaX();
        W = capped(std::round(avail), std::round(maxW));
        if (vw != 0) {
          H = capped(float(std::round(W * vh / vw)), std::round(maxH));
          VXRatio = VYRatio = W / vw;
        } else {
          H = 0;
        }
      } else {
        W = float(Trunc(vw));
        H = float(Trunc(vh));
        VXRatio = VYRatio = 1;
      }
    } else {
      W = capped(wWhole, std::round(maxW));
      H = capped(hWhole, std::round(maxH));
    }
    // A box of 200 by 100 over a square viewBox of 100 has ratios 2 and 1: meet takes 1 and shows
    // the whole viewBox, slice takes 2 and covers the box, none keeps both and stretches.
    if (PreserveAspect == TPreserveAspectRatio::paMeet)
      VXRatio = VYRatio = std::min(VXRatio, VYRatio);
    else if (PreserveAspect == TPreserveAspectRatio::paSlice)
      VXRatio = VYRatio = std::max(VXRatio, VYRatio);
  }
  // Written as a negation so that NaN becomes 0 as well as a negative size.
  if (!(W >= 0)) W = 0;
  if (!(H >= 0)) H = 0;
  if (SelfFlow) {
    SelfFlow->MaxContentWidth = W;
    SelfFlow->MinWidth = std::min(SelfFlow->MinWidth, W);
  }
  // The layout multiplies by the zoom again.
  if (zoom != 0 && zoom != 1) {
    W /= zoom;
    H /= zoom;
  }
  return true;
}

void TSVGElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(EF::efDestroying)) return;
  if (!StartReplacedBoxes(Flow)) return;
  // Until the first draw the root is a single replaced box; afterwards a new layout has to rebuild
  // the children's boxes too, from an emptied flow so that none is kept twice.
  if (ChildrenPrepared) {
    TFlow& own = EnsureSelfFlow();
    own.Reset();
    CalcChildBoxes(&own);
  }
}

bool TSVGElement::CalcLayout() {
  LayoutForeignObjects();
  return true;
}

void TSVGElement::LayoutForeignObjects() {
  if (!SelfFlow) return;
  SelfFlow->ContentRect = TRectF{0, 0, InnerWidth, InnerHeight};
  for (THtLineBlock* b = SelfFlow->FirstBlock; b; b = b->NextBlock()) {
    if (b->E && &b->E->ClassType() == &TSVGForeignObject::StaticClass())
      b->E->CalcLayout();
    if (b == SelfFlow->LastBlock) break;
  }
}

bool TSVGElement::CalcChildStyles(TCSSStyleSheet& Styles) {
  if (!ChildrenPrepared) return false;
  return TElement::CalcChildStyles(Styles);
}

void TSVGElement::CalcChildBoxes(TFlow* Flow) {
  if (!ChildrenPrepared) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    if (!c || c->IsText() || DisplayOf(c) == D::dsNone) continue;
    c->CalcBoxes(Flow);
  }
}

void TSVGElement::PrepareChildren(TFlow* Flow) {
  if (ChildrenPrepared) return;
  // Set before the calls below, since CalcChildStyles and CalcChildBoxes do nothing while it is
  // false.
  ChildrenPrepared = true;
  THtDocument* d = Document();
  if (Count() == 0 || !d) return;
  CalcChildStyles(d->Styles());
  // The subtree's boxes go into the root's own flow, never its container's.
  TFlow& own = EnsureSelfFlow();
  own.Reset();
  CalcChildBoxes(&own);
  LayoutForeignObjects();
  (void)Flow;
}

void TSVGElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (s->ZIndex != DI.ZIndex) return;
  // A root out of view leaves here, before its subtree is prepared. Paged documents and nested
  // roots skip the test.
  if (!d->Paged && !Nested && !IntersectsView(DI.CX, DI.CY)) return;
  if (!Nested) UseInstancesLeft = kUseInstanceBudget;
  PrepareChildren(Flow);
  TElement::Draw(Flow, DI);
}

// The calls act on a point in the order written: move the viewBox origin to 0, scale, then move
// into the box. For a viewBox "10 10 100 100" at ratio 2 in a box 300 wide at Left 50, offX is
// (300 - 200) / 2 = 50, and user x 60 becomes 50, 100 and then 200.
THtMatrixData TSVGElement::UserMatrix(float Left, float Top, float Width, float Height) const {
  THtMatrixData m;
  float offX = 0, offY = 0;
  if (HasViewBox) {
    const double vw = double(ViewBox.Right) - ViewBox.Left;
    const double vh = double(ViewBox.Bottom) - ViewBox.Top;
    if (Width > vw * VXRatio) offX = float((Width - vw * VXRatio) / 2);
    if (Height > vh * VYRatio) offY = float((Height - vh * VYRatio) / 2);
    m.Translate(-ViewBox.Left, -ViewBox.Top);
  }
  if (VXRatio != 1 || VYRatio != 1) m.Scale(float(VXRatio), float(VYRatio));
  m.Translate(Left + offX, Top + offY);
  return m;
}

void TSVGElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d) return;
  THtCanvas& c = d->Surface();
  const TRectF inner = InnerRect();
  const THtMatrixData m =
      UserMatrix(DI.CX + inner.Left, DI.CY + inner.Top, inner.Width(), inner.Height());
  // An overflowing mapping (a viewBox of a denormal size) draws nothing.
  if (!std::isfinite(m.m11()) || !std::isfinite(m.m22()) || !std::isfinite(m.dx()) ||
      !std::isfinite(m.dy()))
    return;
  // Declared outside the branch so that it lives until the children have been drawn.
  TSurfaceStateGuard state;
  if (m.Flags != THtMatrixFlag::mfIdentity) {
    state.Save(c);
    c.MatrixTransform(m, true);
    JoinTransform(m);
  }
  if (Count() == 0) return;
  TFlow& own = EnsureSelfFlow();
  THtDrawInfo di = DI;
  // The canvas matrix already holds the position, so passing it on would shift the children twice.
  // ZIndex 0 matches the layer that TSVGBaseElement::CalcStyle gives to content elements.
  di.CX = di.CY = di.ACX = di.ACY = 0;
  di.ZIndex = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* e = Element(i);
    if (!e || e->IsText() || DisplayOf(e) == D::dsNone) continue;
    e->Draw(&own, di);
  }
  (void)Flow;
}

TElement* TSVGElement::ShapeAt(float X, float Y) {
  TPointF p{X, Y};
  LocalPoint(p);
  return SVGShapeAt(this, p.X, p.Y);
}

// Undoes UserMatrix step by step in reverse order, and must change together with it. With the
// numbers given there, page x 200 becomes 150, 100, 50 and then 60.
void TSVGElement::LocalPoint(TPointF& Point) {
  if (!PointMatrix)
    PointMatrix = std::make_unique<THtCustomMatrix>();
  else
    PointMatrix->Reset();
  const TRectF inner = InnerRect();
  Point.X -= GetRealLeft() + inner.Left;
  Point.Y -= GetRealTop() + inner.Top;
  if (HasViewBox) {
    const double vw = double(ViewBox.Right) - ViewBox.Left;
    const double vh = double(ViewBox.Bottom) - ViewBox.Top;
    if (inner.Width() > vw * VXRatio) Point.X -= float((inner.Width() - vw * VXRatio) / 2);
    if (inner.Height() > vh * VYRatio) Point.Y -= float((inner.Height() - vh * VYRatio) / 2);
  }
  if ((VXRatio != 1 || VYRatio != 1) && VXRatio != 0 && VYRatio != 0) {
    Point.X = float(Point.X / VXRatio);
    Point.Y = float(Point.Y / VYRatio);
  }
  if (HasViewBox) {
    Point.X += ViewBox.Left;
    Point.Y += ViewBox.Top;
  }
}

void TSVGElement::GetStats(TSVGStats& Stats) {
  // The totals start from zero here, so GetStats of the children must only add to them.
  Stats = TSVGStats();
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* e = dynamic_cast<TSVGBaseElement*>(Element(i))) e->GetStats(Stats);
}

}  // namespace ht
