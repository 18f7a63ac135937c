// The line chart type: lines, areas, scatter, lines with dots and bubbles.
#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/svg_writer.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_standard_types.h"
#include "reports/datapackets/datapacket.h"

namespace ht {

namespace {

constexpr StringView kCRLF = u"\r\n";


String N2(double v) {
  return THtSVGWriter::NumToStr(v, 2);
}

// "rgba(r,g,b,a)" of a colour at an opacity.
String Rgba(uint32_t Color, double Alpha) {
  // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; higher bits are ignored. 0xFF8000
  // gives 255, 128, 0.
  return u"rgba(" + IntToStr(int32_t((Color >> 16) & 0xFF)) + u"," +
         IntToStr(int32_t((Color >> 8) & 0xFF)) + u"," + IntToStr(int32_t(Color & 0xFF)) + u"," +
         N2(Alpha) + u")";
}

}  // namespace

// Draws one series. It fixes the plot area and the scales, turns each row into a point through the
// lambda "point", and collects shapes and gradients in buffers that go to SVG at the end. Without
// a stack field each row is a point of one line; with one, each stack value gets a line of its
// own.
void THtChartTypeLine::Process(THtChartProcessor& C, THtXMLNode* Series, THtXMLNode* Data,
                               const String& xfield, const String& yfield,
                               const String& stackfield, THtSVGWriter& SVG, const TRectF& R) {
  (void)Data;
  zfield = C.zfield;
  const String type = Series->GetAttribute(u"type");
  const bool IsNumberX = Series->GetAttribute(u"x-type") == u"number";
  const bool XReverse = Series->GetAttribute(u"x-reverse") == u"true";
  const bool YReverse = Series->GetAttribute(u"y-reverse") == u"true";
  const bool XLog = Series->GetAttribute(u"x-log") == u"true";
  const bool YLog = Series->GetAttribute(u"y-log") == u"true";
  const bool IsScatter = type == u"scatter", IsBubble = type == u"bubble", IsArea = type == u"area";
  const bool ShowDots = Series->GetAttribute(u"linedots") == u"true" || type == u"linescatter";
  // Stays 15 if the attribute is missing, unreadable or not finite. An explicit 0 makes bubbles
  // flat circles instead of gradient ones.
  double percent3d = 15;
  {
    const String text = Series->GetAttribute(u"percent3d");
    double v = 0;
    if (!text.empty() && TryStrToFloat(text, v, FormatSettings::Invariant()) && std::isfinite(v))
      percent3d = v;
  }
  const float y3d = float(percent3d / 4);
  const bool rtl = C.Direction == TCSSDirection::cdRTL;

  // 1. Set-up.
  float left = R.Left + 60, top = R.Top + 30, right = R.Right - 30, bottom = R.Bottom - 80;
  // The wider margin of 60 is on the side of the y labels, which moves to the right for
  // right-to-left text.
  if (rtl) {
    left = R.Left + 30;
    right = R.Right - 60;
  }
  const int32_t rows = C.RowCount();
  // Number of slots on the x axis: one per row, or one per collected x value when the series is
  // stacked.
  int32_t N = rows;
  TXList xlist;
  if (!stackfield.empty()) {
    C.CollectStacks(xlist, Series, false);
    CalcSeriesColors(C, Series, 30);
    N = int32_t(xlist.size());
  }
  ShareAxesRect(C, left, top, right, bottom);

  // 2. Scales.
  float ytop = 0, ybottom = 0, ystep = 1;
  C.GetYScale(Series, ytop, ybottom, ystep);
  // The baseline value is 0 if the range contains it, otherwise the edge nearest to 0: a range of
  // 5 to 20 gives 5, -20 to -5 gives -5.
  const double base = ytop < 0 ? ytop : ybottom > 0 ? ybottom : 0;
  // Pixels per unit, or per decade on a log axis: a span of 1000 over 300 pixels gives 100 per
  // decade.
  float yscale = YLog ? float((bottom - top) / std::log10(double(ytop) - ybottom))
                      : (bottom - top) / (ytop - ybottom);
  // An empty value range divides by zero; a scale of 0 then keeps the coordinates finite and the
  // line flat.
  if (!std::isfinite(yscale)) yscale = 0;
  float xstep = N < 1 ? 1 : (right - left) / float(N), xscale = 1, xtop = 0, xbottom = 0;
  if (IsNumberX) {
    C.GetXScale(Series, xtop, xbottom, xstep);
    xscale = XLog ? float((right - left) / std::log10(double(xtop) - xbottom))
                  : (right - left) / (xtop - xbottom);
    if (!std::isfinite(xscale)) xscale = 0;
  }
  // Spacing of the x labels at about 20 pixels each, by integer division: 100 slots in a width of
  // 400 give 5, and few slots give 1.
  const int32_t labelstep = std::max(1, C.Width > 0 ? N * 20 / C.Width : 1);
  // Step width in pixels. For categories the scale is 1 and the step is already in pixels; for
  // numbers the step is in x units.
  const double slot = double(xstep) * xscale;
  // Moves a category's point to the middle of its slot; a number is drawn at its own position.
  const double xoff = IsNumberX ? 0 : ChartRound(slot / 2);
  // Series share the axes, so the first one draws them, straight into SVG and thus beneath its
  // points.
  if (C.SeriesIndex == 0)
    C.DrawAxes(true, xstep, xscale, ystep, yscale, y3d, xtop, xbottom, ytop, ybottom, N, IsNumberX,
               XReverse, YReverse, XLog, YLog, SVG);
  const String xattr = rtl ? u"x=\"" + THtSVGWriter::NumToStr(right + 10, 1) + u"\""
                           : u"text-anchor=\"end\" x=\"" + THtSVGWriter::NumToStr(left - 10, 1) +
                                 u"\"";

  // 3. Positions.
  auto offset = [](double v, double t, double b, double scale, bool reverse, bool log) {
    // Pixel distance from the low end of the axis, or from the high end when reversed. On a log
    // axis a distance below 1 counts as 1, which avoids the logarithm of zero or less; with a
    // scale of 100, a distance of 1000 gives 301.
    if (reverse)
      return log ? ChartRound(std::log10(std::max(1.0, t - v)) * scale + 1) : ChartRound((t - v) * scale);
    return log ? ChartRound(std::log10(std::max(1.0, v - b)) * scale + 1) : ChartRound((v - b) * scale);
  };
  auto yoffset = [&](double v) { return offset(v, ytop, ybottom, yscale, YReverse, YLog); };
  auto xoffset = [&](double v) { return offset(v, xtop, xbottom, xscale, XReverse, XLog); };
  // Right to left, the offset runs from the right edge, and one slot is taken off so that the
  // result is still the slot's left edge: right 440 and slot 50 put slot 0 at 390.
  auto position = [&](double off) { return rtl ? right - off - ChartRound(slot) : off + left; };
  // Rounds the product, not the slot width, so rounding errors do not add up along the axis.
  auto slotPos = [&](int32_t i) { return position(ChartRound(double(i) * slot)); };

  // 4. Bubble scale.
  double bubblescale = 0;
  if (IsBubble) {
    double maxz = 0;
    for (int32_t i = 0; i < rows; ++i) maxz = std::max(maxz, C.GetRowValue(i, zfield));
    // Makes the area, not the radius, proportional to the value, with 30 as the largest radius.
    // For a maximum of 100 the scale is 3, so a value of 25 gets radius 15. With no maximum above
    // 0.01 the radii are 0.
    if (maxz > 0.01) bubblescale = 30 / std::sqrt(maxz);
  }

  THtSVGWriter points(4096);
  String defs, pathstart, path;
  // A lastx of 0 means that no point has been drawn yet, so the next one starts the path.
  double lastx = 0, lasty = 0;
  const double zeroy = bottom - yoffset(base);
  const uint32_t seriesColor = C.SeriesColor(C.SeriesIndex);

  // 7. One point.
  auto point = [&](double p, double b, double v, uint32_t colour, int32_t row) {
    const uint32_t dotfill = LightenColor(colour, 30);
    const String label = !C.hintfield.empty()
                             ? C.GetRowText(row, C.hintfield)
                             : FormatFloat(C.ValueMarkFormat(), v);
    const double dy = yoffset(v) - yoffset(base);
    const double x = xoff + p, y = b - dy;
    if (!IsScatter && !ShowDots && !IsBubble) {
      if (lastx != 0) {
        // Skips a point that falls on the same pixel as the one before, which keeps the path short
        // for dense data.
        if (!(ChartRound(x) == lastx && ChartRound(y) == lasty)) path += u" " + N2(x) + u"  " + N2(y) + u" ";
      } else if (IsArea) {
        // For an area, path holds bare coordinates without a leading M, because it is used twice:
        // after pathstart for the filled shape, and after an M for the outline. Points 10,50 and
        // 20,40 over a baseline of 100 fill "M10 100 10 50 20 40 L20 100z".
        pathstart = u"M" + N2(x) + u" " + N2(b) + u" ";
        path = N2(x) + u" " + N2(y) + u" ";
      } else {
        path = u"M" + N2(x) + u" " + N2(y) + u" ";
      }
    }
    if (IsBubble) {
      points.s(u"<g title=\"").s(HTMLEncodeAttr(label)).s(u"\">");
      const double z = C.GetRowValue(row, zfield);
      const double r = std::sqrt(std::max(0.0, z)) * bubblescale;
      if (percent3d != 0) {
        const String id = THtChartProcessor::GenerateID();
        defs += u"<radialGradient id=\"bb" + id +
                u"\" cx=\"50%\" cy=\"50%\" r=\"80%\" fx=\"20%\" fy=\"20%\">";
        defs += u"<stop stop-color=\"" + Rgba(LightenColor(colour, 50), 0.16) + u"\" offset=\"0\"/>";
        defs += u"<stop stop-color=\"" + Rgba(colour, 0.64) + u"\" offset=\"0.5\"/>";
        defs += u"<stop stop-color=\"" + Rgba(colour, 0.64) + u"\" offset=\"1\"/>";
        defs += u"</radialGradient>";
        defs += kCRLF;
        points.s(u"<circle r=\"").s(N2(r)).s(u"\" cx=\"").s(N2(x)).s(u"\" cy=\"").s(N2(y));
        points.s(u"\" fill=\"url('#bb").s(id).s(u"')\"  stroke=\"").Color(colour).s(u"\"/>");
      } else {
        points.Circle(float(x), float(y), float(r), dotfill, colour, 0);
      }
      points.s(u"</g>");
    } else if (IsScatter || ShowDots) {
      points.s(u"<g title=\"").s(HTMLEncodeAttr(label)).s(u"\">");
      // The connecting line comes before this point's circle, so the dot covers the line's end.
      if (ShowDots && !IsScatter && lastx != 0)
        points.Line(float(lastx), float(lasty), float(x), float(y), seriesColor, 0);
      points.Circle(float(x), float(y), 3, dotfill, colour, 0);
      points.s(u"</g>");
    }
    lastx = ChartRound(x);
    lasty = ChartRound(y);
  };

  // Returns a fill attribute. Equal colours give a plain fill, or none for 0; different ones add a
  // top-to-bottom gradient to defs, so it has to be called before defs is written.
  auto fillOf = [&](uint32_t c1, uint32_t c2) -> String {
    if (c1 == c2) {
      if (c1 == 0) return u"fill=\"none\"";
      THtSVGWriter w(64);
      w.s(u"fill=\"").Color(c1).s(u"\"");
      return w.AsString();
    }
    const String id = THtChartProcessor::GenerateID();
    THtSVGWriter d(256);
    d.s(u"<linearGradient id=\"lb").s(id).s(u"\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">");
    d.s(u"<stop stop-color=\"").Color(c1).s(u"\" offset=\"0\"/>");
    d.s(u"<stop stop-color=\"").Color(c2).s(u"\" offset=\"1\"/>");
    d.s(u"</linearGradient>").s(kCRLF);
    defs += d.AsString();
    return u"fill=\"url('#lb" + id + u"')\"";
  };

  if (stackfield.empty()) {
    // 5. Plain series.
    for (int32_t i = 0; i < rows; ++i) {
      const double v = C.GetRowValue(i, yfield);
      double p;
      if (IsNumberX) {
        const bool expr = !xfield.empty() && xfield[0] == u'=';
        // A row without an x value has no place on a number axis and is left out. A field starting
        // with "=" is an expression, not an attribute name, so this test does not apply to it.
        if (!expr && DatapacketRowAttr(C.Row(i), xfield).empty()) continue;
        p = position(xoffset(C.GetRowValue(i, xfield)));
      } else {
        p = slotPos(i);
      }
      points.s(kCRLF);
      // A lone series colours its points row by row; with several, the colour tells the series
      // apart.
      const uint32_t colour = C.SeriesCount == 1 ? C.SeriesColor(i) : seriesColor;
      point(p, zeroy, v, colour, i);
      if (!IsNumberX && C.SeriesIndex == 0)
        C.DrawXLabel(points, true, i, xstep, xscale, y3d, float(p), labelstep,
                     C.GetRowText(i, xfield), xattr);
    }
    // Empty for bubbles, scatter and dotted lines, which are already drawn.
    if (!path.empty()) {
      const uint32_t c1 = seriesColor, c2 = C.SeriesColor2(C.SeriesIndex);
      if (IsArea) {
        const String fill = fillOf(c1, c2);
        points.BeginPath(0, 0, 0, {}, true, fill + u" fill-opacity=\"0.7\"");
        points.s(pathstart).s(path).s(u"L").s(N2(lastx)).s(u" ").s(N2(zeroy)).s(u"z").EndPath();
        // The outline follows the fill so that it lies on top, and it leaves out the sides and the
        // baseline.
        points.BeginPath(0, c1, 0, {}, true).s(u"M").s(path).EndPath();
      } else {
        points.BeginPath(0, c1, 0).s(path).EndPath();
      }
    }
  } else if (C.StackList) {
    // 6. Stacked series.
    const String xcolor = C.Legend.Node ? C.Legend.Node->GetAttribute(u"x-color") : String();
    for (int32_t K = 0; K < C.StackList->Count(); ++K) {
      const String& SK = (*C.StackList)[K];
      if (!C.FilterRecord(SK)) continue;
      points.s(u"<g id=\"xmarks\"");
      if (!xcolor.empty())
        points.s(u" fill=\"").s(HTMLColortoStr(HTMLColorToAlphaColor(xcolor))).s(u"\"");
      points.s(u">");
      // Goes through the x values in axis order and searches all rows for each, so the line runs
      // along the axis whatever the row order. A missing combination adds no point and the line
      // passes straight over it. Values are not summed: each stack starts from the same baseline.
      for (int32_t j = 0; j < int32_t(xlist.size()); ++j) {
        const String& Cj = xlist[size_t(j)].Text;
        const double p = slotPos(j);
        if (K == 0)
          C.DrawXLabel(points, true, j, xstep, xscale, y3d, float(p), labelstep, Cj, xattr);
        for (int32_t r = 0; r < rows; ++r) {
          if (C.GetRowText(r, xfield) != Cj || C.GetRowText(r, stackfield) != SK) continue;
          points.s(kCRLF);
          point(p, zeroy, C.GetRowValue(r, yfield), C.SeriesColor(K), r);
        }
      }
      points.s(u"</g>");
      if (!path.empty()) {
        if (IsArea) {
          points.BeginPath(C.SeriesColor(K), seriesColor, 0, {}, true, u"fill-opacity=\"0.7\"");
          points.s(pathstart).s(path).s(u"L").s(N2(lastx)).s(u" ").s(N2(zeroy)).s(u"z");
          points.EndPath();
        } else {
          points.BeginPath(0, C.SeriesColor(K), 0).s(path).EndPath();
        }
      }
      // Without this reset the next stack's line would continue from the last point of this one.
      lastx = 0;
      path.clear();
      pathstart.clear();
    }
  }

  // 8. End of the series.
  if (!stackfield.empty() && C.Legend.Visible && C.StackList)
    SVG.s(C.GenerateLegend(Series, &C.StackList->Items, nullptr));
  SVG.s(u"<g>");
  // Complete only now, since both the points and the area fills may add gradients.
  if (!defs.empty()) SVG.s(kCRLF).s(u"<defs>").s(defs).s(u"</defs>").s(kCRLF);
  SVG.s(points.AsString()).s(u"</g>");
}

}  // namespace ht
