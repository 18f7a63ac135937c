// The basic SVG shapes: rect, ellipse, circle, line, path, polyline and
// polygon. Each fills first and strokes second, answers hit tests in user
// units and gives its outline to clip paths.
#include <algorithm>
#include <cmath>

#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/paint/paint_util.h"
#include "layout/svg/svg_element.h"

namespace ht {

// Paints, hit-tests and outlines the basic shapes in user units. A shape takes its geometry from
// attributes and style, asks the base class for a brush and a pen, and paints the fill before the
// stroke so that the stroke lies on top. Hit tests widen the shape by half the visible stroke, and
// a stroked rectangle or ellipse without a fill is hit as a ring. Paths and polylines build a
// canvas path on first need through EnsurePath and keep it until their data or fill rule changes.
HT_NODE_CLASS_IMPL(TSVGRectElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGEllipseElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGCircleElement, TSVGEllipseElement)
HT_NODE_CLASS_IMPL(TSVGLineElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGPathElement, TSVGBaseElement)
HT_NODE_CLASS_IMPL(TSVGPolyLineElement, TSVGPathElement)

namespace {

// A CSS length of the style in pixels (0 when auto or without a style).
float CssPx(const TBaseElementStyle* S, TMeasure M) {
  if (!S || M.GetAuto()) return 0;
  const float v = M.FMUnit == TMeasureUnit::muNone ? M.Value() : M.ToPixels();
  return std::isfinite(v) ? v : 0;
}

// A number attribute; 0 when it does not fit a float.
float NumberAttr(StringView V) {
  const float v = float(iStrToFloat(V));
  return std::isfinite(v) ? v : 0;
}

// Half the width, as the stroke is centred on the outline; callers that need the whole width
// double it.
float StrokeMargin(const TSVGBaseElement& E) {
  const TSVGElementStyle* s = E.SVGStyle();
  return s && E.HasVisibleStroke() ? s->FStrokeWidth / 2 : 0;
}

// A shape's crisp-edge drawing: smoothing off while it draws.
struct TCrispEdges {
  THtCanvas* C = nullptr;
  TCrispEdges(THtCanvas& Canvas, const TSVGElementStyle* S) {
    if (S && S->ShapeRendering == TSVGShapeRendering::srCrispEdges) {
      C = &Canvas;
      C->SetSmoothingMode(false);
    }
  }
  ~TCrispEdges() {
    if (C) C->SetSmoothingMode(true);
  }
};

// Pairs with ApplyClipPath, which saves the canvas state only when it returns true; C must be null
// otherwise, or a state saved by someone else would be restored.
struct TClipGuard {
  THtCanvas* C = nullptr;
  ~TClipGuard() {
    if (C) C->RestoreState();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------
// Rectangle

void TSVGRectElement::ParseAttribute(StringView Param, StringView Value) {
  if (SVGAttrIs(Param, u"rx"))
    RX = NumberAttr(Value);
  else if (SVGAttrIs(Param, u"ry"))
    RY = NumberAttr(Value);
  TSVGBaseElement::ParseAttribute(Param, Value);
}

TRectF TSVGRectElement::Box() const {
  const TBaseElementStyle* s = BaseStyle();
  const float x = Px(X), y = Px(Y);
  const float w = s ? CssPx(s, s->Width()) : 0, h = s ? CssPx(s, s->Height()) : 0;
  return TRectF{x, y, x + w, y + h};
}

void TSVGRectElement::DrawInline(TFlow*, const THtDrawInfo&) {
  THtCanvas* c = Surface();
  TSVGElementStyle* s = SVGStyle();
  if (!c || !s) return;
  GeometryBox = Box();
  TClipGuard clip{ApplyClipPath() ? c : nullptr};
  TCrispEdges crisp(*c, s);
  const float o = s->CalculatedOpacity;
  THtBrush* brush = GetFillBrush(o, GeometryBox);
  const TRectF& b = GeometryBox;
  if (brush) {
    if (RX == 0 && RY == 0)
      c->FillRectangle(brush, b.Left, b.Top, b.Width(), b.Height());
    else
      c->FillRoundRect(brush, b, RX, RY);
  }
  THtPen* pen = GetStrokePen(o);
  if (StrokeNeeded(brush, pen)) {
    // The canvas outlines inside the rectangle; SVG centres the stroke on it.
    const float h = pen->Width() / 2;
    // A stroke 2 wide on edges 0 and 10 gives an outline from -1 to 11; painted inwards it covers
    // -1 to 1 and 9 to 11, centred on both edges.
    const TRectF sb = InflateRectF(b, h, h);
    if (RX == 0 && RY == 0)
      c->DrawRectangle(pen, sb.Left, sb.Top, sb.Width(), sb.Height());
    else
      c->RoundRect(pen, sb, RX + h, RY == 0 ? 0 : RY + h);
  }
}

bool TSVGRectElement::ContainsPoint(float X, float Y) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == TDisplayStyle::dsNone) return false;
  const float e = StrokeMargin(*this);
  GeometryBox = Box();
  const TRectF g = InflateRectF(GeometryBox, e, e);
  if (X < g.Left || X > g.Right || Y < g.Top || Y > g.Bottom) return false;
  if (HasFill(1)) return true;
  // Without a fill the inside of the stroke is a hole. For edges 0 and 10 with a stroke 2 wide, e
  // is 1: points between 1 and 9 miss, points from -1 to 1 hit. With no visible stroke either, e
  // is 0 and just the exact border hits.
  const TRectF in = InflateRectF(GeometryBox, -e, -e);
  return !(X > in.Left && X < in.Right && Y > in.Top && Y < in.Bottom);
}

void TSVGRectElement::AddGeometry(THtPath& Path) {
  const TRectF b = Box();
  if (RX == 0 && RY == 0)
    Path.AddRectangle(b);
  else
    Path.AddRoundRect(b, RX, RY);
}

// ---------------------------------------------------------------------------------
// Ellipse and circle

void TSVGEllipseElement::ParseAttribute(StringView Param, StringView Value) {
  // The style's width and height hold radii here, not diameters: an rx of 20 is read back by
  // CalcBoxes as RX 20 and makes a box 40 wide.
  if (SVGAttrIs(Param, u"rx"))
    AddVirtualCSS2(u"width", Value);
  else if (SVGAttrIs(Param, u"ry"))
    AddVirtualCSS2(u"height", Value);
  TSVGBaseElement::ParseAttribute(Param, Value);
}

void TSVGCircleElement::ParseAttribute(StringView Param, StringView Value) {
  if (SVGAttrIs(Param, u"r")) {
    AddVirtualCSS2(u"width", Value);
    AddVirtualCSS2(u"height", Value);
  }
  // Calls TSVGBaseElement directly, past the ellipse's handling, so rx and ry set no size on a
  // circle.
  TSVGBaseElement::ParseAttribute(Param, Value);
}

// The flow is not used, so the drawing, hit-test and clip methods call this with null to refresh
// the radii and GeometryBox from the current style. X and Y hold the centre: cx 50 and rx 20 give
// edges 30 and 70.
void TSVGEllipseElement::CalcBoxes(TFlow*) {
  const TBaseElementStyle* s = BaseStyle();
  RX = s ? CssPx(s, s->Width()) : 0;
  RY = s ? CssPx(s, s->Height()) : 0;
  const float cx = Px(X), cy = Px(Y);
  InnerWidth = std::round(2 * RX);
  InnerHeight = std::round(2 * RY);
  GeometryBox = TRectF{cx - RX, cy - RY, cx + RX, cy + RY};
}

void TSVGEllipseElement::DrawInline(TFlow*, const THtDrawInfo&) {
  THtCanvas* c = Surface();
  TSVGElementStyle* s = SVGStyle();
  if (!c || !s) return;
  CalcBoxes(nullptr);
  const TRectF& b = GeometryBox;
  TCrispEdges crisp(*c, s);
  const float o = s->CalculatedOpacity;
  THtBrush* brush = GetFillBrush(o, b);
  if (brush) c->FillEllipse(brush, b.Left, b.Top, b.Width(), b.Height());
  THtPen* pen = GetStrokePen(o);
  if (!StrokeNeeded(brush, pen)) return;
  // A dashed outline is an open arc, so that the canvas dashes it.
  if (pen->Dashes.empty())
    c->DrawEllipse(pen, b.Left, b.Top, b.Width(), b.Height());
  else
    c->DrawArc(pen, b.Left, b.Top, b.Width(), b.Height(), 0, 359);
}

bool TSVGEllipseElement::ContainsPoint(float X, float Y) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == TDisplayStyle::dsNone) return false;
  CalcBoxes(nullptr);
  const float e = StrokeMargin(*this);
  const TRectF g = InflateRectF(GeometryBox, e, e);
  if (X < g.Left || X > g.Right || Y < g.Top || Y > g.Bottom) return false;
  // A flat ellipse would divide by zero below, so the test of the widened box decides.
  if (RX <= 0.00001f || RY <= 0.00001f) return true;
  const float cx = (GeometryBox.Left + GeometryBox.Right) / 2;
  const float cy = (GeometryBox.Top + GeometryBox.Bottom) / 2;
  auto inside = [&](float rx, float ry) {
    const float dx = (X - cx) / rx, dy = (Y - cy) / ry;
    return dx * dx + dy * dy <= 1;
  };
  if (HasFill(1)) return inside(RX + e, RY + e);
  if (!HasVisibleStroke()) return true;
  if (!inside(RX + e, RY + e)) return false;
  // When the stroke reaches the centre there is no hole, and the inner radii would be zero or
  // negative. Otherwise a ring is left: radius 10 with a stroke 4 wide is hit from 8 to 12.
  if (RX <= e + 0.00001f || RY <= e + 0.00001f) return true;
  return !inside(RX - e, RY - e);
}

void TSVGEllipseElement::AddGeometry(THtPath& Path) {
  CalcBoxes(nullptr);
  const TRectF& b = GeometryBox;
  Path.AddEllipse(b.Left, b.Top, b.Width(), b.Height());
}

// ---------------------------------------------------------------------------------
// Line

void TSVGLineElement::ParseAttribute(StringView Param, StringView Value) {
  if (SVGAttrIs(Param, u"x2"))
    X2 = NumberAttr(Value);
  else if (SVGAttrIs(Param, u"y2"))
    Y2 = NumberAttr(Value);
  TSVGBaseElement::ParseAttribute(Param, Value);
}

void TSVGLineElement::DrawInline(TFlow*, const THtDrawInfo&) {
  THtCanvas* c = Surface();
  TSVGElementStyle* s = SVGStyle();
  if (!c || !s) return;
  TCrispEdges crisp(*c, s);
  if (THtPen* pen = GetStrokePen(s->CalculatedOpacity)) c->DrawLine(pen, Px(X), Px(Y), X2, Y2);
}

bool TSVGLineElement::ContainsPoint(float PX, float PY) {
  const float x1 = Px(X), y1 = Px(Y), x2 = X2, y2 = Y2;
  // The whole stroke width, but at least 4, so that a thin line can still be hit.
  const float t = std::max(2 * StrokeMargin(*this), 4.0f);
  float l = std::min(x1, x2), r = std::max(x1, x2), tp = std::min(y1, y2), b = std::max(y1, y2);
  // Has to be settled before the box is widened below, which would hide that the line was flat or
  // upright.
  const bool diagonal = t < r - l && t < b - tp;
  // A flat side grows by 1 at both ends until it measures t: height 0 with t 4 becomes 4 after two
  // rounds.
  while (r - l < t) {
    l -= 1;
    r += 1;
  }
  while (b - tp < t) {
    tp -= 1;
    b += 1;
  }
  const bool inside = PX >= l && PX <= r && PY >= tp && PY <= b;
  if (diagonal && inside) {
    // Distance from the point to the line by its equation. For a line from (0, 0) to (100, 100)
    // and the point (50, 53), num is 300 and den about 141.4, so the distance of 2.1 is below 4
    // and hits.
    const double num = std::fabs(double(y1 - y2) * PX + double(x2 - x1) * PY +
                                 double(x1 - x2) * y1 + double(y2 - y1) * x1);
    const double den = std::sqrt(double(y1 - y2) * (y1 - y2) + double(x2 - x1) * (x2 - x1));
    return den > 0 && t > num / den;
  }
  return inside;
}

void TSVGLineElement::AddGeometry(THtPath& Path) {
  Path.MoveTo(Px(X), Px(Y));
  Path.LineTo(X2, Y2);
}

// ---------------------------------------------------------------------------------
// Path, polyline and polygon

void TSVGPathElement::ParseAttribute(StringView Param, StringView Value) {
  TSVGBaseElement::ParseAttribute(Param, Value);
  // New path data (or points of a polyline or polygon) builds the path again.
  if (SVGAttrIs(Param, u"d") || SVGAttrIs(Param, u"points")) {
    BasePath.reset();
    HitCached = false;
  }
}

String TSVGPathElement::PathData() const {
  return SVGAttr(this, u"d");
}

String TSVGPolyLineElement::PathData() const {
  const String pts = SVGAttr(this, u"points");
  // No points give no data at all rather than a bare "M", so EnsurePath builds nothing. Pairs
  // after the first read as lines: "0,0 10,0 10,10" becomes "M0,0 10,0 10,10", with "z" added to
  // close a polygon.
  if (BlankString(pts)) return {};
  String d = u"M" + pts;
  if (SameTextAscii(Tag(), u"polygon")) d += u"z";
  return d;
}

void TSVGPathElement::ParsePath(StringView APath) {
  // Dropped first, so that the early returns leave no path instead of an outdated one; the new
  // path is stored once it is complete.
  BasePath.reset();
  THtDocument* d = Document();
  const THtCanvasClass* cls = d ? d->CanvasClass() : DefaultCanvasClass;
  if (!cls) return;
  std::unique_ptr<THtPath> p = cls->CreatePath(false);
  const TSVGElementStyle* s = SVGStyle();
  const THtFillRule rule = s ? s->FillRule : THtFillRule::frNonZero;
  p->SetFillModeWinding(rule != THtFillRule::frEvenOdd);
  try {
    p->Parse(APath);
  } catch (const EHtPathError&) {
    // What was read before the fault stands.
  }
  p->EndPath();
  TRectF b{};
  p->GetBounds(b, nullptr);
  // Coordinates past the float range make no drawable path.
  if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Right) ||
      !std::isfinite(b.Bottom))
    return;
  const float e = s ? s->FStrokeWidth / 2 : 0;
  // Includes half the stroke, so it serves as a quick bound in ContainsPoint but can be larger
  // than the path's own bounds.
  GeometryBox = InflateRectF(b, e, e);
  BuiltFillRule = rule;
  PathIsRect = false;
  if (!dynamic_cast<TSVGPolyLineElement*>(this))
    if (THtCustomPath* cp = p->CustomPath()) PathIsRect = cp->IsRect();
  BasePath = std::move(p);
  HitCached = false;
}

void TSVGPathElement::EnsurePath() {
  const TSVGElementStyle* s = SVGStyle();
  // The fill rule is built into the path, so a changed rule means building it again.
  if (BasePath && s && s->FillRule != BuiltFillRule) BasePath.reset();
  if (BasePath) return;
  const String d = PathData();
  if (d.empty()) return;
  ParsePath(d);
}

void TSVGPathElement::DrawInline(TFlow*, const THtDrawInfo&) {
  THtCanvas* c = Surface();
  TSVGElementStyle* s = SVGStyle();
  if (!c || !s) return;
  EnsurePath();
  if (!BasePath || BasePath->Empty()) return;
  TClipGuard clip{ApplyClipPath() ? c : nullptr};
  TCrispEdges crisp(*c, s);
  if (s->FillRule == THtFillRule::frEvenOdd) BasePath->SetFillModeWinding(false);
  const float o = s->CalculatedOpacity;
  const TRectF& b = GeometryBox;
  THtBrush* brush = GetFillBrush(o, b);
  if (brush) {
    if (PathIsRect) {
      TRectF r{};
      // Taken from the path, as GeometryBox also holds the stroke margin and would fill too much.
      BasePath->GetBounds(r, nullptr);
      c->FillRectangle(brush, r.Left, r.Top, r.Width(), r.Height());
    } else {
      c->FillPath(brush, BasePath.get());
    }
  }
  THtPen* pen = GetStrokePen(o);
  if (StrokeNeeded(brush, pen)) {
    if (PathIsRect) {
      TRectF r{};
      BasePath->GetBounds(r, nullptr);
      r = InflateRectF(r, pen->Width() / 2, pen->Width() / 2);
      c->DrawRectangle(pen, r.Left, r.Top, r.Width(), r.Height());
    } else {
      c->DrawPath(pen, BasePath.get());
    }
  }
}

bool TSVGPathElement::ContainsPoint(float PX, float PY) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == TDisplayStyle::dsNone) return false;
  // Points that round to the same whole coordinates reuse the last answer, so a resting pointer
  // does not test the path again.
  if (HitCached && std::round(PX) == std::round(HitX) && std::round(PY) == std::round(HitY))
    return HitResult;
  HitX = PX;
  HitY = PY;
  HitCached = true;
  HitResult = false;
  EnsurePath();
  THtDocument* d = Document();
  if (!BasePath || !d) return false;
  if (PX < GeometryBox.Left || PX > GeometryBox.Right || PY < GeometryBox.Top ||
      PY > GeometryBox.Bottom)
    return false;
  const THtCanvasClass* cls = d->CanvasClass();
  // A filled path is hit anywhere inside; an unfilled one near its outline, with a stroke taken as
  // at least 2 wide.
  if (HasFill(1))
    HitResult = cls->PointInPath(PX, PY, BasePath.get());
  else
    HitResult = cls->PointOnPath(PX, PY, BasePath.get(), std::max(2 * StrokeMargin(*this), 2.0f));
  return HitResult;
}

void TSVGPathElement::AddGeometry(THtPath& Path) {
  EnsurePath();
  if (BasePath) Path.AddPath(*BasePath);
}

void TSVGPathElement::GetStats(TSVGStats& Stats) {
  ++Stats.Primitives;
  if (SameTextAscii(Tag(), u"path"))
    ++Stats.Paths;
  else
    ++Stats.Polygons;
  std::unique_ptr<THtCustomPath> temp;
  // A path not yet built is parsed into a temporary one, so counting leaves BasePath and the
  // cached hit as they were.
  const THtCustomPath* cp = BasePath ? BasePath->CustomPath() : nullptr;
  if (!cp) {
    temp = std::make_unique<THtCustomPath>();
    try {
      temp->Parse(PathData());
    } catch (const EHtPathError&) {
    }
    cp = temp.get();
  }
  // A record without points still counts as 1.
  for (int32_t i = 0; i < cp->Count(); ++i)
    Stats.Points += std::max<int32_t>(1, int32_t(cp->GetRec(i)->Points.size()));
}

}  // namespace ht
