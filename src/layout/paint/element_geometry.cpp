// Element geometry for painting: the CSS transform matrix and its application
// to the surface, the paths of a box with rounded corners, the blur filter,
// conversions between the element's frame, the document and the device, the
// box as the surface shows it, the caret point of an element, and the view and
// fixed-context tests.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "css/css_value.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using TT = TTransformType;
using D = TDisplayStyle;

// A transform origin measure in pixels of a box side of Size.
float OriginPx(const TMeasure& Mv, float Size) {
  // A keyword wins over any length and needs no unit conversion: for a side of 200, centre gives
  // 100, left or top 0, right or bottom 200.
  if (Mv.Flags.contains(TMeasureFlag::mfCenter)) return Size / 2;
  if (Mv.Flags.contains(TMeasureFlag::mfLeft) || Mv.Flags.contains(TMeasureFlag::mfTop)) return 0;
  if (Mv.Flags.contains(TMeasureFlag::mfRight) || Mv.Flags.contains(TMeasureFlag::mfBottom))
    return Size;
  if (Mv.GetAuto()) return 0;
  // The work is done on a copy because Parent is pointed at the by-value Size, whose address is
  // good only until this call returns.
  TMeasure m = Mv;
  m.Parent = &Size;
  return m.ToPixels();
}

// Percentages resolve against Base. With a null Base the measure keeps the Parent it came with.
float Px(const TMeasure& Mv, const float* Base) {
  TMeasure m = Mv;
  if (Base) m.Parent = Base;
  return m.ToPixels();
}

// A measure as written (degrees, factors, matrix values).
float Written(const TTransformItem& I, size_t K) {
  // An argument that was not written reads as 0, so callers may ask for any index, but they must
  // test the count themselves where a missing value means something else.
  return K < I.Args.size() ? I.Args[K].Value() : 0.0f;
}

}  // namespace

// Fills the element's matrix for a box drawn at CX, CY. False means a scale factor of zero
// flattened the box. The matrix is still filled then, so callers have to look at the result as
// well as at M().
bool TElement::CalcTransformMatrix(float CX, float CY) {
  bool result = true;
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !s->HasTransform()) {
    // Most elements have no transform and no side record: nothing to clear.
    ResetM();
    // A joint matrix left from an earlier transform would still be found by descendants and by the
    // coordinate conversions, so it goes together with the own matrix.
    if (FRare) FRare->MJoint.reset();
    return true;
  }
  THtMatrixData& M = EnsureM();
  TTransform t;
  s->GetTransform(t, true);
  const TRectF b = BorderRect();
  // Size of the border box, the base for percentages in the origin and in translations. An outer
  // width of 320 with margins of 10 on both sides gives 300, so translate(50%) moves by 150.
  const float bw = OuterRect.Width() - MarginLeft - MarginRight;
  const float bh = OuterRect.Height() - MarginTop - MarginBottom;
  // The origin in surface coordinates: the border box's point it names.
  const float ox = CX + b.Left + OriginPx(t.OriginX, bw);
  const float oy = CY + b.Top + OriginPx(t.OriginY, bh);
  const bool shifted = ox != 0 || oy != 0;
  // Moves the origin to 0, 0 so that the turns and scales below work about it. The matching shift
  // back follows the last item.
  if (shifted) M.Translate(-ox, -oy);
  // CSS applies the rightmost function to a point first, hence the reverse walk. With
  // translate(10px) scale(2), a point 5 from the origin goes to 10 and then to 20; walked forwards
  // it would end at 30.
  for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it) {
    const TTransformItem& item = *it;
    // The cases below read Args[0] without a test of their own and rely on this check.
    if (item.Args.empty()) continue;
    switch (item.Kind) {
      case TT::ttTranslate:
      case TT::ttTranslate3d: {
        const float x = Px(item.Args[0], &bw);
        const float y = item.Args.size() > 1 ? Px(item.Args[1], &bh) : 0.0f;
        M.Translate(x, y);
        break;
      }
      case TT::ttTranslateX:
        M.Translate(Px(item.Args[0], &bw), 0);
        break;
      case TT::ttTranslateY:
        M.Translate(0, Px(item.Args[0], &bh));
        break;
      case TT::ttRotate: {
        const float a = Written(item, 0);
        if (a == 0) break;
        if (item.Args.size() >= 3) {
          // A centre given in full: the turn is about it.
          const float cx = Written(item, 1), cy = Written(item, 2);
          // The written centre is relative to the transform origin, since the origin has already
          // been moved to 0, 0.
          M.Translate(-cx, -cy);
          M.Rotate(a);
          M.Translate(cx, cy);
        } else {
          // No centre, or one without its y: the turn is about the origin.
          M.Rotate(a);
        }
        break;
      }
      case TT::ttRotateX: {
        const float a = Written(item, 0);
        // A turn about the horizontal axis is drawn flat, as a squeeze in height without
        // perspective: 60 degrees gives a factor of 0.5.
        if (a != 0) M.Scale(1, float(std::cos(double(a) * M_PI / 180.0)));
        break;
      }
      case TT::ttScale: {
        const float sx = Written(item, 0);
        // A single factor counts for both axes, so it must not fall back to the 0 that Written
        // gives for a missing argument.
        const float sy = item.Args.size() > 1 ? Written(item, 1) : sx;
        // A zero factor leaves nothing to draw and a matrix without an inverse. The caller learns
        // of it through the result.
        if (sx == 0 || sy == 0) result = false;
        if (sx != 1 || sy != 1) M.Scale(sx, sy);
        break;
      }
      case TT::ttScaleX: {
        const float sx = Written(item, 0);
        if (sx == 0) result = false;
        if (sx != 1) M.Scale(sx, 1);
        break;
      }
      case TT::ttScaleY: {
        const float sy = Written(item, 0);
        if (sy == 0) result = false;
        if (sy != 1) M.Scale(1, sy);
        break;
      }
      case TT::ttSkew: {
        // skew(ax, ay) is matrix(1, tan(ay), tan(ax), 1, 0, 0).
        const double ax = double(Written(item, 0)) * M_PI / 180.0;
        // A missing second angle reads as 0: skew(45deg) becomes matrix(1, 0, 1, 1, 0, 0), which
        // moves each point sideways by its own y.
        const double ay = double(Written(item, 1)) * M_PI / 180.0;
        if (ax == 0 && ay == 0) break;
        THtMatrixData m = THtMatrixData::Make(1, float(std::tan(ay)), float(std::tan(ax)), 1, 0, 0);
        // The steps gathered so far are multiplied into the item's matrix, not the other way
        // round. Matrix products depend on order, so swapping the two changes the picture.
        m.Multiply(M);
        M = m;
        break;
      }
      case TT::ttMatrix: {
        // A matrix with fewer than six values is dropped whole; padding it with zeros would
        // distort the box.
        if (item.Args.size() < 6) break;
        THtMatrixData m = THtMatrixData::Make(Written(item, 0), Written(item, 1), Written(item, 2),
                                              Written(item, 3), Written(item, 4), Written(item, 5));
        m.Multiply(M);
        M = m;
        break;
      }
      default:
        break;
    }
  }
  if (shifted) M.Translate(ox, oy);
  // Only a shift there and back: nothing happens to the box.
  if (M.Flags == THtMatrixFlag::mfTranslation && std::fabs(M.dx()) < 1e-4f &&
      std::fabs(M.dy()) < 1e-4f)
    M = THtMatrixData();
  return result;
}

// Builds the matrix that carries the element through its own transform and those of its ancestors.
// The nearest ancestor's joint already includes the ones further out, so the search stops there.
// Ancestors must therefore be joined before their descendants, as drawing from the outside in
// does.
void TElement::JoinTransform(const THtMatrixData& Own) {
  std::unique_ptr<THtCustomMatrix> joint;
  for (TElement* p = Parent(); p; p = p->Parent())
    if (const THtCustomMatrix* j = p->MJoint()) {
      // A clone, because the product below would otherwise change the ancestor's own matrix.
      joint = j->Clone();
      break;
    }
  if (!joint) joint = std::make_unique<THtCustomMatrix>();
  joint->MultiplyData(Own);
  EnsureRare().MJoint = std::move(joint);
}

// The surface state is saved only for a matrix other than identity and a true result. Draw arms
// its guard on the same two conditions, which keeps saves and restores in pairs.
bool TElement::ApplyTransform(float CX, float CY) {
  const bool ok = CalcTransformMatrix(CX, CY);
  if (M().Flags != THtMatrixFlag::mfIdentity) {
    JoinTransform(M());
    if (ok) {
      THtDocument* d = Document();
      if (d) {
        d->Surface().SaveState();
        d->Surface().MatrixTransform(M(), true);
      }
    }
  } else if (FRare) {
    // Without an effect of its own the element keeps no joint, and lookups go on to the next
    // ancestor that has one.
    FRare->MJoint.reset();
  }
  return ok;
}

// Tests only the matrix, so it may be called only after an ApplyTransform that returned true, and
// before the matrix is calculated anew.
void TElement::RestoreTransform() {
  if (M().Flags == THtMatrixFlag::mfIdentity) return;
  if (THtDocument* d = Document()) d->Surface().RestoreState();
}

void TElement::UntransformPoint(TPointF& P) const {
  if (M().Flags == THtMatrixFlag::mfIdentity) return;
  THtMatrixData inv = M();
  // A flattened box has no inverse; the point then stays as it came.
  if (!inv.Inverse()) return;
  P = inv.TransformPoint(P);
}

// A new winding path of the element's canvas class; R as a rectangle when the
// element has no corner radius (then, and for an empty R, Done is set).
std::unique_ptr<THtPath> TElement::StartBoxPath(const TRectF& R, bool ForClip, float& MX, float& MY,
                                                bool& Done) const {
  const THtDocument* d = Document();
  std::unique_ptr<THtPath> path = (d ? d->CanvasClass() : DefaultCanvasClass)->CreatePath(ForClip);
  path->SetFillModeWinding(true);
  // Set in advance for both early returns: an empty rectangle gives an empty path, a box without
  // radii a plain rectangle. It is cleared only when the caller still has corners to add.
  Done = true;
  MX = MY = 0;
  // Written as a negated comparison so that a NaN side counts as empty too.
  if (!(R.Width() > 0) || !(R.Height() > 0)) return path;
  const TBaseElementStyle* s = BaseStyle();
  if (s) s->MaxBorderRadiusXY(MX, MY);
  if (!s || (MX <= 0 && MY <= 0)) {
    path->AddRectangle(R);
    return path;
  }
  Done = false;
  return path;
}

// Uses circular corners when they differ, taking the horizontal radius of each; PaddingPath keeps
// both radii.
std::unique_ptr<THtPath> TElement::BorderPath(const TRectF& R) const {
  float mx = 0, my = 0;
  bool done = false;
  std::unique_ptr<THtPath> path = StartBoxPath(R, false, mx, my, done);
  if (done) return path;
  const float w = R.Width(), h = R.Height();
  // No corner may pass half the shorter side: in a box of 100 by 40 a radius of 30 becomes 20.
  const float rm = std::min(w, h) / 2;
  const TBaseElementStyle* s = BaseStyle();
  const float rx = std::min(rm, mx), ry = std::min(rm, my);
  // The style is not null here, because StartBoxPath sets done for an element without one.
  if (s->BorderOneRadius(rx, ry, rm)) {
    path->AddRoundRect(R, rx, ry);
    return path;
  }
  float r[4];  // top-left, top-right, bottom-left, bottom-right
  for (int c = 0; c < 4; ++c) {
    TMeasure x, y;
    s->CornerRadius(c, x, y);
    r[c] = std::clamp(x.GetAuto() ? 0.0f : x.ToPixels(), 0.0f, rm);
  }
  const float u = r[0], v = r[1], e = r[2], wr = r[3];
  // Runs clockwise from the end of the top-left curve. Each line stops one radius short of its
  // corner and the arc covers the rest; with a radius of 0 the line reaches the corner and the arc
  // is left out.
  path->MoveTo(R.Left + u, R.Top);
  path->LineTo(R.Right - v, R.Top);
  if (v > 0) path->AddArc(R.Right - 2 * v, R.Top, 2 * v, 2 * v, 270, 90, 1.0f);
  path->LineTo(R.Right, R.Bottom - wr);
  if (wr > 0) path->AddArc(R.Right - 2 * wr, R.Bottom - 2 * wr, 2 * wr, 2 * wr, 0, 90, 1.0f);
  path->LineTo(R.Left + e, R.Bottom);
  if (e > 0) path->AddArc(R.Left, R.Bottom - 2 * e, 2 * e, 2 * e, 90, 90, 1.0f);
  path->LineTo(R.Left, R.Top + u);
  if (u > 0) path->AddArc(R.Left, R.Top, 2 * u, 2 * u, 180, 90, 1.0f);
  path->CloseFigure();
  return path;
}

std::unique_ptr<THtPath> TElement::PaddingPath(const TRectF& R) const {
  float mx = 0, my = 0;
  bool done = false;
  std::unique_ptr<THtPath> path = StartBoxPath(R, true, mx, my, done);
  if (done) return path;
  const float w = R.Width(), h = R.Height();
  const TBaseElementStyle* s = BaseStyle();
  float rx[4], ry[4];  // top-left, top-right, bottom-left, bottom-right
  for (int c = 0; c < 4; ++c) {
    TMeasure x, y;
    s->CornerRadius(c, x, y);
    rx[c] = std::clamp(x.GetAuto() ? 0.0f : x.ToPixels(), 0.0f, w);
    // An automatic vertical radius copies the horizontal one, then is limited by the height: 12
    // across in a box 8 high gives 8.
    ry[c] = std::clamp(y.GetAuto() ? rx[c] : y.ToPixels(), 0.0f, h);
  }
  bool one = true;
  for (int c = 1; c < 4; ++c) one = one && rx[c] == rx[0] && ry[c] == ry[0];
  if (one) {
    path->AddRoundRect(R, std::min(w / 2, rx[0]), std::min(h / 2, ry[0]));
    return path;
  }
  const float right = R.Right - 1, bottom = R.Bottom - 1, l = R.Left, t = R.Top;
  path->MoveTo(l + rx[0], t);
  path->LineTo(right - rx[1], t);
  if (rx[1] > 0) path->AddArc(right - 2 * rx[1], t, 2 * rx[1], 2 * std::min(h, ry[1]), 270, 90, 1);
  path->LineTo(right, bottom - ry[3]);
  if (rx[3] > 0)
    path->AddArc(right - 2 * rx[3], bottom - 2 * ry[3], 2 * rx[3], 2 * ry[3], 360, 90, 1);
  path->LineTo(l + rx[2], bottom);
  if (rx[2] > 0)
    path->AddArc(l, bottom - 2 * std::min(h, ry[2]), 2 * rx[2], 2 * std::min(h, ry[2]), 90, 90, 1);
  path->LineTo(l, t + ry[0]);
  if (rx[0] > 0) path->AddArc(l, t, 2 * rx[0], 2 * ry[0], 180, 90, 1);
  return path;
}

void TElement::DrawFilterBlur(const THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  const TCSSValue* f = s ? s->Filter() : nullptr;
  THtDocument* d = Document();
  if (!f || !d) return;
  // "blur(Npx)": the function and its one length.
  const TCSSTokens& tk = f->Tokens;
  for (size_t i = 0; i < tk.size(); ++i) {
    // Other filter functions are passed over, and the first blur ends the search.
    if (tk[i].CType != TCSSTokenType::ctFunction || tk[i].Name != u"blur") continue;
    TCSSTokenSequence seq(const_cast<TCSSTokens*>(&tk));
    seq.Next(int32_t(i) + 1);
    while (!seq.Eof && seq.T->CType != TCSSTokenType::ctNumber &&
           seq.T->CType != TCSSTokenType::ctDimension && seq.T->CType != TCSSTokenType::ctCloseBr)
      seq.Next();
    // blur() without a length draws nothing.
    if (seq.Eof || seq.T->CType == TCSSTokenType::ctCloseBr) return;
    TMeasure m;
    m.Init(const_cast<TBaseElementStyle*>(s));
    m.Decode(seq);
    const float radius = m.ToPixels();
    if (!(radius > 0)) return;
    TRectF r = BorderRect();
    r = TRectF{r.Left + DI.CX, r.Top + DI.CY, r.Right + DI.CX, r.Bottom + DI.CY};
    std::unique_ptr<THtPath> p = PaddingPath(r);
    d->Surface().BlurRect(r, p.get(), std::min(radius, 1000.0f));
    return;
  }
}

TPointF TElement::ClienttoDocument(const TPointF& P) const {
  TPointF r{P.X + GetRealLeft() + OuterRect.Left, P.Y + GetRealTop() + OuterRect.Top};
  // The walk starts at the container, so the element's own transform is left out. The first joint
  // found covers all the outer ones, hence the return.
  for (const TStyledHTMLNode* c = Container; c && c != this; c = c->Container) {
    if (const auto* e = dynamic_cast<const TElement*>(c); e && e->MJoint())
      return e->MJoint()->TransformPoint(r);
    // A node that is its own container would keep this loop going for ever.
    if (c->Container == c) break;
  }
  return r;
}

TPoint TElement::ClientToDestCanvas(const TPoint& P) const {
  const THtDocument* d = Document();
  const float x = float(P.X) + GetRealLeft(), y = float(P.Y) + GetRealTop();
  if (!d) return TPoint{RoundToInt(x), RoundToInt(y)};
  // The document offset is in unscaled units and has to be added before scaling. Transforms are
  // not applied here.
  return TPoint{d->Surface().Scale(x + d->FDocOffsetX), d->Surface().Scale(y + d->FDocOffsetY)};
}

int32_t TElement::DeviceLeft() const {
  const THtDocument* d = Document();
  if (!d) return 0;
  const THtCanvas& c = d->Surface();
  float left = InnerRect().Left;
  switch (DisplayOf(this)) {
    case TDisplayStyle::dsInline:
    case TDisplayStyle::dsInlineBlock:
    case TDisplayStyle::dsInlineFlex:
    case TDisplayStyle::dsInlineTable:
      // Laid out in runs: the content box starts inside the first one.
      if (LineBlocks.Count() > 0) left = Rects(0).Left + BorderLeft + PaddingLeft();
      break;
    default:
      break;
  }
  // The viewport corner is already in device pixels and stays outside the scaling: corner 10, a
  // place of 120 and a factor of 1.5 give 190.
  return RoundToInt(double(c.Scene.ViewPort.Left) +
                    (double(d->FDocOffsetX) + GetRealLeft() + left) * c.ScaleFactor());
}

int32_t TElement::DeviceTop() const {
  const THtDocument* d = Document();
  if (!d) return 0;
  const THtCanvas& c = d->Surface();
  return RoundToInt(double(c.Scene.ViewPort.Top) +
                    (double(d->FDocOffsetY) + GetRealTop() + InnerRect().Top) * c.ScaleFactor());
}

TRectF TElement::GetBoundingClientRect() const {
  // Before the first draw the surface offsets are not known yet: the computed
  // place stands in for them.
  const bool drawn = Flags.contains(TElementFlag::efDrawn);
  const float sx = drawn ? SurfaceLeft : GetSurfaceLeft();
  const float sy = drawn ? SurfaceTop : GetSurfaceTop();
  // Order matters from here: first the place on the surface, then the nearest joint, starting with
  // the element's own, and the root matrix last.
  TRectF r = OffsetRectF(BorderRect(), sx, sy);
  for (const TElement* e = this; e; e = e->Parent())
    if (const THtCustomMatrix* j = e->MJoint()) {
      r = j->TransformRect(r);
      break;
    }
  if (const THtDocument* d = Document()) r = d->Surface().RootMatrix.TransformRect(r);
  return r;
}

TPointF TElement::CharPoint(int32_t CharIndex, bool /*AfterPrevious*/) const {
  const D d = DisplayOf(this);
  const bool inlineLevel =
      d == D::dsInline || d == D::dsInlineBlock || d == D::dsInlineFlex || d == D::dsInlineTable;
  const TElement* c = inlineLevel ? FlowContainer(this) : nullptr;
  if (!c) return TPointF{PageX(), PageY()};
  const TRectF line = Rects(0);
  // Only two places exist across the element's first rectangle: its left edge for an index below
  // 2, otherwise one past its right edge.
  const float x = GetRealLeft() + (CharIndex < 2 ? line.Left : line.Right + 1);
  const TFlow* flow = c->SelfFlow.get();
  const int32_t start = StartLine();
  // The line number is checked against the flow before it is used as an index; without a valid
  // line the top of the content box serves.
  const float y = flow && start >= 0 && start < flow->LineCount() ? flow->Lines[size_t(start)].Y
                                                                  : InnerRect().Top;
  return TPointF{x, c->PageY() + y};
}

// Goes by the surface offsets that Draw stored, so the answer is as of the last draw.
bool TElement::InView() {
  return IntersectsView(SurfaceLeft, SurfaceTop);
}

bool TElement::IsFixed() const {
  auto fixedOrRunning = [](const TStyledHTMLNode* E) {
    const TBaseElementStyle* s = E->BaseStyle();
    return s && (s->Position() == TElementPosition::epFixed ||
                 s->Position() == TElementPosition::epRunning);
  };
  if (fixedOrRunning(this)) return true;
  const THtDocument* d = Document();
  // Ancestors matter only when the document has the flag set; otherwise the walk up the containers
  // is saved.
  if (!d || !d->HasFixedAttachment) return false;
  for (const TStyledHTMLNode* c = Container; c && c != this; c = c->Container) {
    if (fixedOrRunning(c)) return true;
    if (c->Container == c) break;
  }
  return false;
}

}  // namespace ht
