// The pie and donut chart type.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/svg_writer.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_standard_types.h"

namespace ht {

namespace {

// Draws a pie or donut as a flattened, raised disc. Process reads the options, fits the ellipses
// into the rectangle and fills one TSector for each row; the passes after that only read these
// records. SVG paints later elements over earlier ones, so the order of the passes is what hides
// the covered parts: radial walls first, then the outer and inner rims, then the tops with their
// labels.
constexpr StringView kCRLF = u"\r\n";


// An integer attribute; Default when absent or not an integer.
int32_t IntAttr(const THtXMLNode* Series, StringView Name, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(Series->GetAttribute(Name), v) ? v : Default;
}

// A number attribute rounded; 0 when absent or not a number.
int32_t RoundedAttr(const THtXMLNode* Series, StringView Name) {
  double v = 0;
  const String text = Series->GetAttribute(Name);
  // The invariant settings keep the meaning of the decimal point independent of the locale.
  if (text.empty() || !TryStrToFloat(text, v, FormatSettings::Invariant())) return 0;
  return int32_t(ChartRound(v));
}

// One row of the pie: its value, whether it gets a sector, and its points
// relative to the centre.
struct TSector {
  double v = 0;
  bool drawn = false;
  // Start, end and middle angle in degrees, with a0 below a1 in both directions.
  double a0 = 0, a1 = 0, mid = 0;
  // The large-arc flag of an SVG arc: 1 when the sector spans more than 180 degrees.
  int32_t large = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Points on the inner ellipse. They stay 0 without a donut, which is the centre, so the same
  // path code draws both forms.
  float ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  // The point where the label's line leaves the rim, and the point where its text is placed.
  float mx = 0, my = 0, lx = 0, ly = 0;
  uint32_t color = 0;
  String text;
};

}  // namespace

bool THtChartTypePie::ShowLegend(THtChartProcessor& Chart) {
  (void)Chart;
  return true;
}

void THtChartTypePie::Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
                              const String& xfield, const String& yfield,
                              const String& stackfield, THtSVGWriter& SVG, const TRectF& R) {
  (void)Data;
  (void)stackfield;
  const int32_t percent3d = IntAttr(Series, u"percent3d", 30);
  const int32_t donut = RoundedAttr(Series, u"donut");
  const int32_t startangle = RoundedAttr(Series, u"startangle");
  const int32_t dir = Series->GetAttribute(u"direction") == u"ccw" ? -1 : 1;
  const bool ShowMarks = Series->GetAttribute(u"marks") != u"false";

  // Geometry.
  const double k = percent3d / 100.0 + 1;
  const double cx = ChartRound((R.Left + R.Right) / 2.0);
  double cy = ChartRound((R.Top + R.Bottom) / 2.0);
  double ry = std::max(ChartRound((R.Bottom - R.Top) / 4.0), 20.0);
  // The height and the width each limit ry, with 20 as the least. In a 600 by 480 rectangle the
  // height allows 120 and the width (600 - 180) / 1.3 / 3 = 108, so ry is 108, rx 140 and depth
  // 21.
  const double t = std::max(ChartRound((R.Right - R.Left - 180) / k / 3), 20.0);
  ry = std::min(ry, t);
  const double rx = ChartRound(ry * k);
  const double depth = ChartRound(rx * percent3d / 200.0);
  // The top moves up by the depth to leave room for the rim below it.
  cy -= depth;
  // Both inner radii start from rx: donut 50 with rx 140 gives iry 70 and irx 91.
  const double iry = ChartRound(donut * rx / 100.0);
  const double irx = ChartRound(iry * k);

  // Totals.
  const int32_t n = Chart.RowCount();
  std::vector<TSector> sectors(size_t(std::max(n, 0)));
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    sectors[size_t(i)].v = Chart.GetRowValue(i, yfield);
    // One value that is not finite would spoil the sum and with it every angle, so it counts as 0.
    if (!std::isfinite(sectors[size_t(i)].v)) sectors[size_t(i)].v = 0;
    sum += sectors[size_t(i)].v;
  }
  // All shares are divided by sum. With nothing to divide by, neither the pie nor the legend is
  // written.
  if (sum == 0 || !std::isfinite(sum)) return;
  int32_t above = 0;
  for (const TSector& s : sectors)
    if (s.v > sum * 0.005) ++above;
  // With fewer than two visible sectors a closed ellipse is drawn instead of a wedge, without
  // radial walls.
  const bool single = above < 2;

  // Angles and points of each sector.
  double total = sum * startangle / 360.0 + (dir == -1 ? sum : 0);
  for (int32_t i = 0; i < n; ++i) {
    TSector& s = sectors[size_t(i)];
    s.drawn = s.v / sum > 0.005;
    s.color = Chart.SeriesColor(i);
    s.a0 = total / sum * 360;
    total += dir * s.v;
    s.a1 = total / sum * 360;
    // Counting down leaves the ends reversed; the arcs below need them in rising order.
    if (dir == -1) std::swap(s.a0, s.a1);
    // A drawn sector has more than 0.5 % of the circle, which is 1.8 degrees, so this widening
    // concerns rows that get no sector.
    if (s.a1 - s.a0 < 1) {
      s.a1 = s.a0 + 1;
      s.large = 0;
      s.mid = (s.a0 + s.a1) / 2;
    } else {
      if (!single && s.a1 < 0.01) s.a1 = 360;
      s.large = s.a1 - s.a0 > 180 ? 1 : 0;
      s.mid = s.a1 > s.a0 ? (s.a0 + s.a1) / 2 : (s.a0 + 360 + s.a1) / 2;
      if (s.mid > 360) s.mid -= 360;
    }
    THtChartProcessor::EllipsePoints(float(s.a0), float(s.a1), float(rx), float(ry), s.x0, s.y0,
                                     s.x1, s.y1);
    if (donut >= 1)
      THtChartProcessor::EllipsePoints(float(s.a0), float(s.a1), float(irx), float(iry), s.ix0,
                                       s.iy0, s.ix1, s.iy1);
    float dummyx = 0, dummyy = 0;
    THtChartProcessor::EllipsePoints(float(s.mid), float(s.mid), float(rx), float(ry), s.mx, s.my,
                                     dummyx, dummyy);
    // Pushes the label out by up to 30 % at the top and bottom of the pie and not at all at its
    // sides, where the hook gives the distance.
    const double f = std::fabs(s.my / ry) * 0.3 + 1;
    THtChartProcessor::EllipsePoints(float(s.mid), float(s.mid), float(rx * f), float(ry * f),
                                     s.lx, s.ly, dummyx, dummyy);
    if (ShowMarks) {
      const String x = Chart.GetRowText(i, xfield);
      // A value of 1 in a sum of 4 for "North" reads "North - 25%"; the name is cut at 50
      // characters.
      s.text = Trim(FormatFloat(u"0.##", s.v * 100 / sum, FormatSettings::Invariant())) + u"%";
      if (!x.empty()) s.text = String(StringView(x).substr(0, 50)) + u" - " + s.text;
    }
  }

  const float fcx = float(cx), fcy = float(cy), fdepth = float(depth);
  const float frx = float(rx), fry = float(ry), firx = float(irx), firy = float(iry);

  // Pass 1: the radial walls.
  for (const TSector& s : sectors) {
    if (!s.drawn || single) continue;
    // The arcs run clockwise from point 0 to point 1. On the left a sector therefore lies above
    // its start wall, on the right above its end wall, and only those walls face the viewer.
    const bool start = s.x0 < 0, end = s.x1 > 0;
    if (!start && !end) continue;
    SVG.s(kCRLF).s(u"<g class=\"sector-side\">");
    SVG.BeginPath(DarkenColor(s.color, 20), LightenColor(s.color, 10), 0);
    if (start) {
      SVG.Move(fcx + s.x0, fcy + s.y0).LineTo(fcx + s.ix0, fcy + s.iy0).VRel(fdepth);
      SVG.LineRel(s.x0 - s.ix0, s.y0 - s.iy0).Z();
    }
    if (end) {
      SVG.Move(fcx + s.ix1, fcy + s.iy1).LineTo(fcx + s.x1, fcy + s.y1).VRel(fdepth);
      SVG.LineTo(fcx + s.ix1, fcy + s.iy1 + fdepth).Z();
    }
    SVG.EndPath().s(u"</g>");
  }

  // Pass 2: the rims, written back to front.
  std::vector<String> rims;
  for (const TSector& s : sectors) {
    if (!s.drawn) continue;
    // Each rim goes to a writer of its own, so that the finished texts can be put out in reverse
    // order.
    THtSVGWriter w(512);
    w.s(kCRLF).s(u"<g>");
    w.BeginPath(DarkenColor(s.color, 20), LightenColor(s.color, 40), 0);
    if (donut > 0) {
      if (single) {
        // SVG draws no arc whose ends coincide, so the ellipse is made of two halves: the lower
        // band first, then the upper one.
        w.Move(fcx + firx, fcy).Arc(firx, firy, 0, s.large, 1, fcx - firx, fcy).VRel(fdepth);
        w.Arc(firx, firy, 0, s.large, 0, fcx + firx, fcy + fdepth);
        w.Move(fcx + firx, fcy).Arc(firx, firy, 0, s.large, 0, fcx - firx, fcy).VRel(fdepth);
        w.Arc(firx, firy, 0, s.large, 1, fcx + firx, fcy + fdepth).Z();
      } else {
        w.Move(fcx + s.ix0, fcy + s.iy0).Arc(firx, firy, 0, s.large, 1, fcx + s.ix1, fcy + s.iy1);
        w.VRel(fdepth).Arc(firx, firy, 0, s.large, 0, fcx + s.ix0, fcy + s.iy0 + fdepth).Z();
      }
    }
    if (single) {
      // Only the lower half of the outer rim is drawn; the top covers the rest.
      w.Move(fcx + frx, fcy).Arc(frx, fry, 0, s.large, 1, fcx - frx, fcy).VRel(fdepth);
      w.Arc(frx, fry, 0, s.large, 0, fcx + frx, fcy + fdepth).Z();
    } else {
      w.Move(fcx + s.x0, fcy + s.y0).Arc(frx, fry, 0, s.large, 1, fcx + s.x1, fcy + s.y1);
      w.VRel(fdepth).Arc(frx, fry, 0, s.large, 0, fcx + s.x0, fcy + s.y0 + fdepth).Z();
    }
    w.EndPath().s(u"</g>");
    rims.push_back(w.AsString());
  }
  for (auto it = rims.rbegin(); it != rims.rend(); ++it) SVG.s(*it);

  // Pass 3: the tops and their labels.
  float pcx = -1000, pcy = -1000, ppx = -1000, ppy = -1000;
  bool first = true;
  for (TSector s : sectors) {
    if (!s.drawn) continue;
    const uint32_t stroke = LightenColor(s.color, 10);
    SVG.s(kCRLF).s(u"<g class=\"sector-top\">");
    SVG.BeginPath(s.color, stroke, 0);
    if (single) {
      // The arc stops one unit short of its start, again because equal ends draw nothing, and Z
      // closes the gap.
      SVG.Move(fcx + frx, fcy).Arc(frx, fry, 0, s.large, 1, fcx + frx, fcy - 1);
      if (donut > 1)
        SVG.Move(fcx + firx, fcy - 1).Arc(firx, firy, 0, s.large, 0, fcx + firx, fcy);
    } else {
      SVG.Move(fcx + s.ix0, fcy + s.iy0).LineTo(fcx + s.x0, fcy + s.y0);
      SVG.Arc(frx, fry, 0, s.large, 1, fcx + s.x1, fcy + s.y1).LineTo(fcx + s.ix1, fcy + s.iy1);
      if (donut > 1) SVG.Arc(firx, firy, 0, s.large, 0, fcx + s.ix0, fcy + s.iy0);
    }
    SVG.Z().EndPath();
    if (ShowMarks) {
      // One row holding the entire sum gets a centred label above the pie, without a line.
      const bool whole = s.v == sum;
      float mx, my, lx, ly;
      if (whole) {
        mx = fcx;
        my = float(cy - ry - 5);
        lx = fcx;
        ly = float(cy - ry - depth / 2 - 5);
      } else {
        mx = s.mx;
        my = s.my;
        lx = s.lx;
        ly = s.ly;
        // In the lower half the rim hangs below the top, so line and label move down, by half the
        // depth at the lowest point of the rim.
        if (my > 0) {
          my += float(depth / 2 * (my / ry));
          ly += float(depth / 2 * (ly / ry));
        }
        mx += fcx;
        my += fcy;
        lx += fcx;
        ly += fcy;
      }
      float hook = mx > fcx ? 20 : -20;
      const float computedy = ly, computedx = lx;
      if (!first) {
        // Keeps the order of the labels: one computed below its predecessor is not written above
        // it, and the reverse.
        ly = ly >= pcy ? std::max(ly, ppy) : std::min(ly, ppy);
        // Labels closer than 13 units are set 13 apart. With the previous one computed and written
        // at 100, a label computed at 105 goes to 113.
        if (std::fabs(ppy - ly) < 13 && fry > std::fabs(ppx - lx)) {
          const float d = computedy - pcy;
          ly = ppy + 13 * float(d > 0 ? 1 : d < 0 ? -1 : 0);
        }
      }
      // The computed position is kept apart from the written one (ppx, ppy), so that a shifted
      // label does not change the direction found for the next.
      pcx = computedx;
      pcy = computedy;
      (void)pcx;
      if (!whole) {
        SVG.BeginPath(0, stroke, 0);
        SVG.Move(mx, my).LineTo(lx, ly).LineTo(lx + hook, ly);
        SVG.EndPath();
      }
      StringView anchor;
      if (whole) {
        lx = fcx;
        hook = 0;
        anchor = u"middle";
      } else if (fcx > lx) {
        // On the left the text ends at the hook and so grows away from the pie.
        anchor = u"end";
      }
      SVG.Text(lx + hook, ly + 5, anchor, s.text);
      ppx = lx;
      ppy = ly;
      first = false;
    }
    SVG.s(u"</g>");
  }

  // The legend of the rows.
  if (Series->GetAttribute(u"legend") != u"false") SVG.s(Chart.GenerateLegend(Series, nullptr, nullptr));
}

}  // namespace ht
