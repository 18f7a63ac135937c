// Borders: the CSS border of an element's box (one rectangle or rounded
// rectangle when all sides agree, else side by side: pen lines, mitred
// trapezoids or clipped rounded strokes), inline borders line by line, the
// column rules and the page-break markers shown on screen.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using P = TElementPosition;

// The values serve as indexes into W and into the corner table, and are passed on as the side
// number to the style, so their order must not change.
enum TSide { sTop = 0, sRight = 1, sBottom = 2, sLeft = 3 };

// Line styles other than these three keep whatever the caller passes as Current: the pen's present
// style for border sides, solid for column rules.
THtPenStyle PenStyleOf(TLineStyle S, THtPenStyle Current) {
  switch (S) {
    case TLineStyle::lsSolid:
      return THtPenStyle::hpsSolid;
    case TLineStyle::lsDotted:
      return THtPenStyle::hpsDot;
    case TLineStyle::lsDashed:
      return THtPenStyle::hpsDash;
    default:
      return Current;
  }
}

// The working state of one DrawBorder call.
struct TBorderPainter {
  TElement& E;
  const TBaseElementStyle& S;
  THtCanvas& C;
  THtPen* Pen;
  std::unique_ptr<THtPath> Path;
  float L = 0, T = 0, R = 0, B = 0;
  float W[4] = {0, 0, 0, 0};  // top, right, bottom, left
  // The largest radius allowed, half of the shorter side of the box and never negative. Prepare
  // clamps to it, so SetBox has to run before Prepare.
  float MaxR = 0;
  // Radii at the first and second corner of the side that Prepare was last called for, in the
  // order given by Corners.
  float rx1 = 0, ry1 = 0, rx2 = 0, ry2 = 0;

  void SetBox(const TRectF& Box) {
    L = Box.Left;
    T = Box.Top;
    R = Box.Right;
    B = Box.Bottom;
    MaxR = std::max(0.0f, std::min(R - L, B - T) / 2);
  }

  // The corner indexes of CornerRadius: 0 top-left, 1 top-right, 2 bottom-left,
  // 3 bottom-right; a side's first and second corner.
  static void Corners(int Side, int& C1, int& C2) {
    // Each side runs clockwise: top from left to right, right downwards, bottom from right to
    // left, left upwards. Rounded builds its arc, line and arc in the same direction.
    static const int k[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    C1 = k[Side][0];
    C2 = k[Side][1];
  }

  // Sets up the pen and the corner radii for one side; Square, Rounded and the one-piece border in
  // DrawBorder all read them afterwards. An invisible colour returns false before the pen, the
  // path or the radii are touched.
  bool Prepare(int Side) {
    const uint32_t color = S.BorderSideColor(Side);
    if (!Paints(color)) return false;
    // The path object is shared by all sides of a box, so the previous side's figure has to go
    // before the next is added.
    if (Path) Path->Clear();
    const float opacity = S.CalculatedOpacity;
    Pen->SetColor(TElementStyle::ApplyOpacity(color, opacity));
    Pen->SetLineCap(THtLineCap::lcSquare);
    Pen->SetWidth(W[Side]);
    // n1 and n2 are the two sides that meet this one. Square caps run past the line's ends and
    // fill the corner shared with a neighbour; with no neighbour at either end a flat cap keeps
    // the line to its own length.
    const int n1 = Side == sTop || Side == sBottom ? sLeft : sTop;
    const int n2 = Side == sTop || Side == sBottom ? sRight : sBottom;
    if (W[n1] == 0 && W[n2] == 0) Pen->SetLineCap(THtLineCap::lcFlat);
    Pen->SetStyle(PenStyleOf(S.BorderSideStyle(Side), Pen->Style()));
    // The radii are cleared first because the last side's values would otherwise survive when no
    // radius is declared, and PaintSide would choose the rounded drawing.
    rx1 = ry1 = rx2 = ry2 = 0;
    if (S.Declares(TCSSProperty::cspBorderRadius) ||
        S.Declares(TCSSProperty::cspBorderTopLeftradius) ||
        S.Declares(TCSSProperty::cspBorderTopRightRadius) ||
        S.Declares(TCSSProperty::cspBorderBottomLeftRadius) ||
        S.Declares(TCSSProperty::cspBorderBottomRightRadius)) {
      int c1 = 0, c2 = 0;
      Corners(Side, c1, c2);
      TMeasure x, y;
      S.CornerRadius(c1, x, y);
      rx1 = std::clamp(x.ToPixels(), 0.0f, MaxR);
      // A negative vertical radius means that none was given, so it follows the horizontal one: x
      // = 8 with y = -1 gives 8 by 8.
      ry1 = y.ToPixels() < 0 ? rx1 : std::min(y.ToPixels(), MaxR);
      S.CornerRadius(c2, x, y);
      rx2 = std::clamp(x.ToPixels(), 0.0f, MaxR);
      ry2 = y.ToPixels() < 0 ? rx2 : std::min(y.ToPixels(), MaxR);
    }
    return true;
  }

  // A new winding path of the closed polygon Pts.
  std::unique_ptr<THtPath> PolygonPath(std::initializer_list<TPointF> Pts, bool ForClip) {
    std::unique_ptr<THtPath> p = C.NewPath(ForClip);
    p->SetFillModeWinding(true);
    bool first = true;
    for (const TPointF& q : Pts) {
      if (first)
        p->MoveTo(q.X, q.Y);
      else
        p->LineTo(q.X, q.Y);
      first = false;
    }
    p->CloseFigure();
    return p;
  }

  void Polygon(std::initializer_list<TPointF> Pts) {
    std::unique_ptr<THtPath> p = PolygonPath(Pts, false);
    C.SetSmoothingMode(true);
    // The fill uses the pen's colour, opacity included, so Prepare must have run for this side.
    C.FillPath(C.GetBrush(Pen->Color()), p.get());
  }

  void Square(int Side) {
    const float wT = W[sTop], wR = W[sRight], wB = W[sBottom], wL = W[sLeft];
    const float n1 = Side == sTop || Side == sBottom ? wL : wT;
    const float n2 = Side == sTop || Side == sBottom ? wR : wB;
    // A side at least 2 wide with a neighbour is filled as a trapezoid, so that two colours meet
    // on a diagonal. With a top and left of 4 and no right border, on a box from 0 to 100, the
    // inner edge runs from 4 to 100: slanted on the left, upright on the right.
    if (W[Side] >= 2 && (n1 > 0 || n2 > 0)) {
      switch (Side) {
        case sTop:
          Polygon({{L, T - 0.5f}, {R, T - 0.5f}, {R - wR, T + wT}, {L + wL, T + wT}, {L, T}});
          break;
        case sRight:
          Polygon({{R, T}, {R, B}, {R - wR, B - wB}, {R - wR, T + wT}, {R, T}});
          break;
        case sBottom:
          Polygon(
              {{L, B + 0.5f}, {L + wL, B - wB}, {R - wR, B - wB}, {R, B + 0.5f}, {L, B + 0.5f}});
          break;
        default:
          Polygon(
              {{L, T - 0.5f}, {L + wL, T + wT}, {L + wL, B - wB}, {L, B + 0.5f}, {L, T - 0.5f}});
          break;
      }
      return;
    }
    switch (Side) {
      case sTop:
        C.SetSmoothingMode(false);
        // The line runs along the middle of the border strip, half a width inside the box. Its
        // ends stop at the middle of the neighbouring strips, where the square caps complete the
        // corner.
        C.DrawLine(Pen, L + wL / 2, T + wT / 2, R - wR / 2, T + wT / 2);
        break;
      case sRight:
        C.SetSmoothingMode(false);
        C.DrawLine(Pen, R - wR / 2, T + wT / 2, R - wR / 2, B - wB / 2);
        break;
      case sBottom:
        C.SetSmoothingMode(wL != 0 || wR != 0);
        C.DrawLine(Pen, L + wL / 2, B - wB / 2, R - wR / 2, B - wB / 2);
        break;
      default:
        C.SetSmoothingMode(false);
        C.DrawLine(Pen, L + wL / 2, T + wT / 2, L + wL / 2, B - wB / 2);
        break;
    }
  }

  // The mitre point of a top or bottom side towards a neighbour of width N.
  TPointF Mitre(int Side, bool RightEnd, float N) const {
    const float w = W[Side];
    const float H = B - T, Wd = R - L;
    const float endX = RightEnd ? R : L;
    const float dir = RightEnd ? -1.0f : 1.0f;
    // Without a neighbour there is no diagonal to follow, and this return also keeps w = 0 out of
    // the division below.
    if (N == 0 || w == 0) return {endX, Side == sTop ? T + H / 2 : B - W[sBottom]};
    const float k = N / w;
    // With N = 6 and w = 3, k is 2. A box 100 wide and 40 high passes the test (100 > 80) and the
    // point lies 40 in and 20 down. At 60 wide it fails, and the diagonals meet at half width, 30
    // in and 60 / 4 = 15 from the edge.
    if (Wd > H * k) {
      return {endX + dir * H * k / 2, T + H / 2};
    }
    const float y = Side == sTop ? T + Wd / (2 * k) : B - Wd / (2 * k);
    return {L + Wd / 2, y};
  }

  // Limits drawing to this side's share of the box, then strokes a rounded outline through that
  // clip. Each side can so have its own colour and width and still meet its neighbours along the
  // mitre.
  void Rounded(int Side) {
    const float w = W[Side], h = w / 2;
    const float wT = W[sTop], wR = W[sRight], wB = W[sBottom], wL = W[sLeft];
    const float Wd = R - L;
    std::unique_ptr<THtPath> clip;
    auto poly = [&](std::initializer_list<TPointF> pts) { clip = PolygonPath(pts, true); };
    switch (Side) {
      case sTop: {
        TPointF rm = Mitre(sTop, true, wR), lm = Mitre(sTop, false, wL);
        poly({{L, T}, {R + w / 2, T}, {rm.X + w / 2, rm.Y}, lm, {L, T}});
        break;
      }
      case sBottom: {
        TPointF lm = Mitre(sBottom, false, wL), rm = Mitre(sBottom, true, wR);
        poly({{R, B}, {L, B}, lm, rm, {R, B}, {L, B}});
        break;
      }
      case sLeft: {
        // The clip reaches inwards far enough for the border and its corner, but not beyond the
        // middle of the box. Its slanted edges follow the ratio of the widths: with wL = 2, wT = 4
        // and e = 20 the upper one drops by 40. The division by wL relies on PaintSide having
        // refused a side of zero width.
        const float e = std::min(2 * wL + 2 * rx1, Wd / 2);
        poly({{L - 1, B + 1},
              {L - 1, T - 1},
              wT != 0 ? TPointF{L + e, T + e * wT / wL - 1} : TPointF{L + e, T - 1},
              wB != 0 ? TPointF{L + e, B - e * wB / wL + 1} : TPointF{L + e, B + 1},
              {L - 1, B + 1}});
        break;
      }
      default: {
        // As for the left side, but here rx1 belongs to the top right corner, the first one of
        // this side.
        const float e = std::min(2 * wR + 2 * rx1, Wd / 2);
        poly({{R + 1, T - 1},
              {R + 1, B + 1},
              wB != 0 ? TPointF{R - e, B - e * wB / wR + 1} : TPointF{R - e, B + 1},
              wT != 0 ? TPointF{R - e, T + e * wT / wR + 1} : TPointF{R - e, T + 1},
              {R + 1, T - 1}});
        break;
      }
    }
    TSurfaceStateGuard state(C);
    C.IntersectClip(clip.get());
    // Unequal horizontal radii need a figure of their own: arc, straight line, arc. Otherwise a
    // complete rounded rectangle is stroked and the clip leaves just this side of it visible.
    if (rx1 != rx2) {
      if (!Path) {
        Path = C.NewPath(false);
        Path->SetFillModeWinding(true);
      }
      THtPath& p = *Path;
      switch (Side) {
        case sTop:
          // Angles are in degrees, clockwise from the right: this arc starts at the left edge
          // (180) and sweeps 90 to the top, where the line goes on. A corner without a radius
          // starts with a plain MoveTo instead.
          if (rx1 > 0)
            p.AddArc(L + h, T + h, 2 * rx1 - h, 2 * ry1 - h, 180, 90, 1);
          else
            p.MoveTo(L, T + h);
          p.LineTo(R - 2 * rx2 - h, T + h);
          if (rx2 > 0) p.AddArc(R - 2 * rx2 - h, T + h, 2 * rx2, 2 * ry2, 270, 90, 1);
          break;
        case sRight:
          if (rx1 > 0)
            p.AddArc(R - 2 * rx1 - h, T + h, 2 * rx1 - h, 2 * ry1 - h, 270, 90, 1);
          else
            p.MoveTo(R - h, T);
          p.LineTo(R - h, B - ry2 - h / 2);
          if (rx2 > 0) p.AddArc(R - 2 * rx2, B - 2 * ry2, 2 * rx2 - h, 2 * ry2 - h, 0, 90, 1);
          break;
        case sBottom:
          if (rx1 > 0)
            p.AddArc(R - 2 * rx1 - h, B - 2 * ry1 - h, 2 * rx1, 2 * ry1, 0, 90, 1);
          else
            p.MoveTo(R, B - h);
          p.LineTo(L + rx2 + wL / 2, B - h);
          if (rx2 > 0) p.AddArc(L + h, B - 2 * ry2, 2 * rx2 - h, 2 * ry2 - h, 90, 90, 1);
          break;
        default:
          if (rx1 > 0)
            p.AddArc(L + h, B - 2 * ry1, 2 * rx1 - h, 2 * ry1 - h, 90, 90, 1);
          else
            p.MoveTo(L + h, B);
          p.LineTo(L + h, T + ry2 + h / 2);
          if (rx2 > 0) p.AddArc(L + h, T + h, 2 * rx2 - h, 2 * ry2 - h, 180, 90, wL);
          break;
      }
      C.DrawPath(Pen, Path.get());
    } else {
      TRectF r;
      switch (Side) {
        case sTop:
          r = TRectF{L - wL, T, R + wR, B - wB + wT};
          break;
        case sRight:
          r = TRectF{L, T, R, B};
          break;
        case sBottom:
          r = TRectF{L - wL, T + wT, R, B};
          break;
        default:
          r = TRectF{L, T, R - wR, B - wB + wL};
          break;
      }
      C.RoundRect(Pen, r, rx1, ry1);
    }
  }

  // The width is tested before Prepare, so an absent side leaves the pen alone. The radii that
  // Prepare leaves behind then decide between the two ways of drawing, which is why it has to come
  // first.
  void PaintSide(int Side) {
    if (!(W[Side] > 0) || !Prepare(Side)) return;
    if (rx1 == 0 && ry1 == 0 && rx2 == 0 && ry2 == 0)
      Square(Side);
    else
      Rounded(Side);
  }
};

}  // namespace

void TElement::DrawBorder(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  THtCanvas& c = d->Surface();

  // The page-break markers and the column rules below come before the border tests, because an
  // element without any border can have them too.
  if (!d->Paged && d->ShowPageBreaks) {
    const bool before = s->PageBreakBefore() == TCSSPageBreak::pbAlways;
    const bool after = s->PageBreakAfter() == TCSSPageBreak::pbAlways;
    if (before || after) {
      THtPen* pen = c.GetPen(0xFF909090u, 1.0f);
      pen->SetStyle(THtPenStyle::hpsDash);
      if (before) {
        const float y = DI.CY + OuterRect.Top;
        c.DrawLine(pen, 0.5f, y - 1, 10000, y);
      } else {
        const float y = DI.CY + OuterRect.Bottom;
        c.DrawLine(pen, 0.5f, y + 1, 10000, y);
      }
      pen->SetStyle(THtPenStyle::hpsSolid);
    }
  }

  if (ColumnCount() > 1) {
    const TCSSColumnRule rule = s->ColumnRule();
    if (rule.Style != TLineStyle::lsNone && Paints(rule.Color)) {
      THtPen* pen = c.GetPen(TElementStyle::ApplyOpacity(rule.Color, s->CalculatedOpacity),
                             rule.Width.ToPixels());
      pen->SetStyle(PenStyleOf(rule.Style, THtPenStyle::hpsSolid));
      const TRectF box = OffsetRectF(Rects(0), DI.CX, DI.CY);
      TMeasure gm = s->ColumnGap();
      gm.Parent = &InnerWidth;
      // An automatic gap is one font size of the element; a percentage refers to its inner width.
      const float gap = gm.GetAuto() ? OwnerFontSize(this) : gm.ToPixels();
      const int32_t n = ColumnCount();
      // For a box 620 wide with a gap of 20 and three columns, cw is 580 / 3 rounded to 193. The
      // rules then stand at 193 + 10 - 0.5 = 202.5 and, one column and gap further on, at 415.5
      // from the left edge.
      const float cw = float(RoundPx((box.Width() - gap * float(n - 1)) / float(n)));
      float x = cw;
      for (int32_t k = 1; k < n; ++k) {
        const float at = box.Left + x + float(RoundPx(gap / 2)) - 0.5f;
        c.DrawLine(pen, at, box.Top, at, box.Bottom);
        x += cw + float(RoundPx(gap));
      }
      pen->SetStyle(THtPenStyle::hpsSolid);
    }
  }

  if (!s->BorderPresent() || s->Opacity() <= 0) return;
  // (The box's own widths: a collapsed table cell takes halves of the borders
  // on its grid lines, which need not be alike.)
  const bool oneStyle = s->BorderOneStyle() && BorderTop == BorderRight &&
                        BorderTop == BorderBottom && BorderTop == BorderLeft;
  // When all sides are alike the top one speaks for the rest: if it is transparent or has no width
  // there is nothing to draw.
  if (oneStyle && (AlphaOf(s->BorderTopColor()) == 0 || BorderTop == 0)) return;

  TBorderPainter bp{*this, *s, c, c.GetPen(0, 1.0f), nullptr};
  bp.Pen->SetAlignInset(true);
  bp.Pen->SetLineJoin(THtLineJoin::ljMiter);
  // The pen comes from the canvas, and Prepare changes its style and cap. The reset object below
  // puts the style back and makes the cap flat on every way out, including the early returns.
  const THtPenStyle startStyle = bp.Pen->Style();
  struct TPenReset {
    THtPen* Pen;
    THtPenStyle Style;
    ~TPenReset() {
      Pen->SetStyle(Style);
      Pen->SetLineCap(THtLineCap::lcFlat);
    }
  } penReset{bp.Pen, startStyle};
  bp.W[0] = BorderTop;
  bp.W[1] = BorderRight;
  bp.W[2] = BorderBottom;
  bp.W[3] = BorderLeft;

  const D display = DisplayOf(this);
  // This branch is for inline content spread over more than one line. Content that fits on one
  // line is handled as a single box further down.
  if (LineBlocks.Count() > 0 &&
      (IsText() || display == D::dsInline || display == D::dsNone || display == D::dsInlineFlex) &&
      StartLine() != EndLine()) {
    TSmoothingGuard smooth(c);
    if (s->BorderOneRadius(0, 0, 1000)) c.SetSmoothingMode(false);
    const int32_t first = StartLine(), last = EndLine();
    for (int32_t line = first; line <= last; ++line) {
      bp.SetBox(OffsetRectF(LineRect(line - first), DI.CX, DI.CY));
      bp.Path = c.NewPath(false);
      bp.Path->SetFillModeWinding(true);
      const float wr = bp.W[sRight], wl = bp.W[sLeft];
      // The border stays open where the text breaks: only the first line has a left edge and only
      // the last a right one. The widths are set to zero before painting, so that the top and
      // bottom sides also see no neighbour there and end without a mitre.
      if (line != last) bp.W[sRight] = 0;
      if (line != first) bp.W[sLeft] = 0;
      bp.PaintSide(sTop);
      bp.PaintSide(sRight);
      bp.PaintSide(sBottom);
      bp.PaintSide(sLeft);
      // The real widths are put back before the next line decides which of them to leave out.
      bp.W[sRight] = wr;
      bp.W[sLeft] = wl;
    }
    return;
  }

  TRectF box = OffsetRectF(LineRect(0), DI.CX, DI.CY);
  // (A box that began on an earlier page is cut at the page's top instead.)
  if (d->Paged && PagedContentTop < 0) {
    const P pos = s->Position();
    if (pos != P::epAbsolute && pos != P::epFixed && pos != P::epRunning &&
        s->Float() == TFloat::fNone && !InFixedContext()) {
      box.Top = std::max(box.Top, float(RoundPx(d->MarginTop + d->PaddingTop)));
    }
  }
  bp.SetBox(box);
  TSmoothingGuard smooth(c);
  // SetBox has just computed MaxR for this test. Smoothing is needed for curves; a border with
  // square corners is drawn sharp.
  c.SetSmoothingMode(!s->BorderOneRadius(0, 0, bp.MaxR));
  if (oneStyle) {
    // All sides are alike, so preparing the top one sets the pen for the whole border and leaves
    // the top left radii in rx1 and ry1.
    bp.Prepare(sTop);
    const float rx = float(RoundPx(bp.rx1)), ry = float(RoundPx(bp.ry1));
    // One shape can be used when all corners agree with these radii. If they don't, control leaves
    // this block and the sides are painted one at a time.
    if (s->BorderOneRadius(rx, ry, bp.MaxR)) {
      if (bp.rx1 != 0 || bp.ry1 != 0) {
        // When twice the radius reaches the longer side, the shape is a full ellipse: a 40 by 40
        // box with radius 20 compares 40 < 40 and becomes one, while 80 by 40 stays a rounded
        // rectangle.
        if (RoundPx(2 * bp.rx1) < RoundPx(std::max(bp.R - bp.L, bp.B - bp.T)))
          c.RoundRect(bp.Pen, box, bp.rx1, bp.ry1);
        else
          c.DrawEllipse(bp.Pen, bp.L, bp.T, bp.R - bp.L, bp.B - bp.T);
      } else {
        c.DrawRectangle(bp.Pen, box);
      }
      return;
    }
  }
  // One path object serves all four sides, as Prepare empties it each time. Where sides touch, the
  // later one lies on top, so the order of the calls is visible.
  bp.Path = c.NewPath(false);
  bp.Path->SetFillModeWinding(true);
  bp.PaintSide(sTop);
  bp.PaintSide(sRight);
  bp.PaintSide(sBottom);
  bp.PaintSide(sLeft);
}

}  // namespace ht
