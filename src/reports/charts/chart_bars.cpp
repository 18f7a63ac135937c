// The bar chart type: horizontal bars and columns, plain, stacked, side by side
// and as box plots.
#include <algorithm>
#include <cmath>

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
#include "reports/document/report_adapter.h"

namespace ht {

namespace {

// Draws one series of a bar chart as SVG: horizontal bars, columns, stacks or box plots. Process
// is the entry. It reads the series attributes, settles the value range, plot rectangle and
// scales, then walks the categories and passes positions to DrawBar, DrawBoxPlot and DrawErrorBar.
// These helpers read members that Process fills first, among them Chart, SVG, xstep, yscale, y3d
// and bmargin, so they depend on its order of steps. DrawBar and DrawErrorBar add bmargin to the
// category position themselves. Gradient definitions gather in Defs and are written after the last
// category.
constexpr StringView kCRLF = u"\r\n";
constexpr uint32_t kGrey = 0xFFAAAAAA;

float Round(double v) {
  return float(ChartRound(v));
}

}  // namespace

// The palette is computed first and the series' own colors are laid over it, at the entry for its
// index. An index below 0 counts as 0, since the cast to size_t would turn it into a huge number.
// A palette too short for the index is left as it is.
void CalcSeriesColors(THtChartProcessor& Chart, THtXMLNode* Series, int32_t HueStep) {
  Chart.CalcColors(HueStep);
  const size_t i = size_t(std::max(Chart.SeriesIndex, 0));
  if (i < Chart.ccolors.size() && Series->HasAttribute(u"color"))
    Chart.ccolors[i] = HTMLColorToAlphaColor(Series->GetAttribute(u"color"));
  if (i < Chart.ccolors2.size() && Series->HasAttribute(u"color2"))
    Chart.ccolors2[i] = HTMLColorToAlphaColor(Series->GetAttribute(u"color2"));
}

bool THtChartTypeBar::RightToLeft() const {
  return Chart->Direction == TCSSDirection::cdRTL;
}

// The slot less a margin on both sides, shared out when bars stand next to each other. Dividing by
// one more than the number of bars leaves room for gaps: a slot of 120 with bmargin 20 and three
// series gives (120 - 40) / 4 = 20. A stack list takes precedence over the series count, so piled
// stacks use the full width however many series are visible.
float THtChartTypeBar::BarWidth() const {
  float w = xstep * xscale - 2 * bmargin;
  const int32_t n = Chart->VisibleSeriesCount();
  if (Chart->StackList) {
    if (SidebySide) w = w / float(Chart->StackList->Count() + 1);
  } else if (n > 1) {
    w = w / float(n + 1);
  }
  return w;
}

// Draws the bar between V0 and V1 as one group: front face, depth faces and value mark. X and Y
// give the baseline on the value axis and the slot position on the other. The label, the mark and
// the choice of the marked end come from V1, so V1 has to be the value and V0 the zero end.
void THtChartTypeBar::DrawBar(float X, float Y, float V0, float V1, uint32_t Color,
                              uint32_t Color2, const String& Title, const String& Id,
                              bool ShowMark) {
  THtSVGWriter& S = *SVG;
  const uint32_t top = LightenColor(Color, 20), side = DarkenColor(Color, 15);
  const String label = FormatFloat(Chart->ValueMarkFormat(), V1);
  const float low = std::min(V0, V1), high = std::max(V0, V1);
  const bool positive = V1 >= 0;
  const bool rtl = RightToLeft();
  // The depth faces lean up and to the right for columns and left-to-right bars. Moving the front
  // face back by y3d beforehand puts the rear edge on the baseline that was passed in.
  if (Vertical)
    Y += y3d;
  else if (rtl && V1 < 0)
    X += y3d;
  else
    X -= y3d;
  // o and t place the two ends on the axis, while m and u serve just for their difference, the
  // bar's length. Since low and high are sorted, one path fits both signs: for values 0 to 5 at
  // yscale 10, m - u is -50 and the column rises 50; for -3 it starts at the lower end and rises
  // 30.
  const float m = Round(double(low) * yscale), o = ValueToPos(low);
  const float u = Round(double(high) * yscale), t = ValueToPos(high);
  const float w = BarWidth();
  const String title = Title.empty() ? label : Title + u": " + label;
  S.s(u"<g shape-rendering=\"crispEdges\" title=\"").s(HTMLEncodeAttr(title)).s(u"\"");
  if (!pathstyle.empty()) S.s(u" style=\"").s(pathstyle).s(u"\"");
  if (!Id.empty()) S.s(u" id=\"").s(HTMLEncodeAttr(Id)).s(u"\"");
  S.s(u">");

  String fillAttr;
  uint32_t fill = Color;
  // Only columns get a gradient, and only when the two colors differ. The generated id ties the
  // definition to this bar's fill attribute, so both must use the same "lb" prefix.
  if (Vertical && Color != Color2) {
    const String id = THtChartProcessor::GenerateID();
    uint32_t c0 = Color, c1 = Color2;
    // Offset 0 is the top. A positive column has its value end there and a negative one at the
    // bottom, so the swap keeps Color at the value end in both cases.
    if (low < 0) std::swap(c0, c1);
    THtSVGWriter d(256);
    d.s(u"<linearGradient id=\"lb").s(id).s(u"\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">");
    d.s(u"<stop stop-color=\"").Color(c0).s(u"\" offset=\"0\"/>");
    d.s(u"<stop stop-color=\"").Color(c1).s(u"\" offset=\"1\"/>");
    d.s(u"</linearGradient>").s(kCRLF);
    // The definition is set aside here because the bar's group is already open; Process writes the
    // collected ones in a single defs element.
    Defs += d.AsString();
    fillAttr = u"fill=\"url('#lb" + id + u"')\"";
    fill = 0;
  }
  S.BeginPath(fill, Color, 0, pathstyle, false, u"class=\"bar-face\" " + fillAttr);
  if (Vertical) {
    S.Move(bmargin + X, Y - o).VRel(m - u).HRel(w).VRel(u - m).Z();
  } else if (rtl) {
    S.Move(X - o, y3d + bmargin + Y).HRel(m - u).VRel(w).HRel(u - m).Z();
  } else {
    S.Move(X + o, y3d + bmargin + Y).HRel(u - m).VRel(w).HRel(m - u).Z();
  }
  S.EndPath();

  // Depth faces come after the front face and reuse its corners. A percent3d of 0 or less leaves a
  // flat bar, matching the y3d of 0 that Process sets then.
  if (percent3d > 0) {
    if (Vertical) {
      S.BeginPath(top, Color, 0, pathstyle, false, u"class=\"bar-end\"");
      S.Move(bmargin + X, Y - t).LineRel(y3d, -y3d).HRel(w - 0.5f).LineRel(-y3d, y3d);
      S.EndPath();
      S.BeginPath(side, Color, 0, pathstyle, false, u"class=\"bar-side\"");
      S.Move(bmargin + X + w, Y - t).LineRel(y3d, -y3d).VRel(u - m).LineRel(-y3d, y3d).Z();
      S.EndPath();
    } else if (rtl) {
      S.BeginPath(top, Color, 0, pathstyle, false, u"class=\"bar-side\"");
      S.Move(X - o, y3d + bmargin + Y).LineRel(-y3d, -y3d).HRel(m - u).LineRel(y3d, y3d).Z();
      S.EndPath();
      S.BeginPath(side, Color, 0, pathstyle, false, u"class=\"bar-end\"");
      S.Move(X - t - y3d, bmargin + Y).VRel(w).LineRel(y3d, y3d).VRel(-w).Z();
      S.EndPath();
    } else {
      S.BeginPath(top, Color, 0, pathstyle, false, u"class=\"bar-side\"");
      S.Move(X + o, y3d + bmargin + Y).LineRel(y3d, -y3d).HRel(u - m).LineRel(-y3d, y3d).Z();
      S.EndPath();
      S.BeginPath(side, Color, 0, pathstyle, false, u"class=\"bar-end\"");
      // The end face starts at the rear upper corner, which lies y3d beyond the value end, runs
      // down the bar's width and comes forward to the front edge.
      S.Move(X + t + y3d, bmargin + Y).VRel(w).LineRel(-y3d, y3d).VRel(-w).Z();
      S.EndPath();
    }
  }

  // Marks stand outside the bar, beyond its value end: t for a positive value or zero, o for a
  // negative one.
  if (ShowMark) {
    if (Vertical) {
      const float x = bmargin + X + w / 2;
      // The y of SVG text is its baseline, so a mark below the column needs a larger offset (13)
      // than one above it (10).
      S.s(positive ? Chart->ValueMark(x, Y - t - 10, V1, u"middle")
                   : Chart->ValueMark(x, Y - o + 13, V1, u"middle"));
    } else {
      // The extra 3 lowers the text baseline so that the mark looks centered on the bar.
      const float y = Y + bmargin + w * 0.5f + 3;
      if (rtl)
        S.s(positive ? Chart->ValueMark(X - t - 8, y, V1, u"end")
                     : Chart->ValueMark(X - o + 8, y, V1, u"start"));
      else
        S.s(positive ? Chart->ValueMark(X + t + 8, y, V1, u"start")
                     : Chart->ValueMark(X + o - 8, y, V1, u"end"));
    }
  }
  S.s(u"</g>");
}

// E is the full length of the error bar, centered on the given point: with E = 4 it reaches 2 to
// either side. The caller passes the point at the value's end, and BarWidth and bmargin line the
// caps up with the bar.
void THtChartTypeBar::DrawErrorBar(float X, float Y, float E) {
  // A zero error would leave two caps on top of each other, and a NaN or infinity would end up as
  // a coordinate in the path.
  if (std::fabs(E) < 1e-12f || !std::isfinite(E)) return;
  THtSVGWriter& S = *SVG;
  const float w = BarWidth();
  S.BeginPath(0, kGrey, 0, pathstyle);
  if (Vertical) {
    // One path draws the first cap, steps back to its middle, draws the stem and then the second
    // cap. Each relative move starts where the last stroke ended, so the order matters.
    S.Move(bmargin + X, Y - ValueToLength(E / 2)).HRel(w).MoveRel(-w / 2, 0);
    S.VRel(ValueToLength(E)).MoveRel(-w / 2, 0).HRel(w);
  } else {
    // y3d is added because DrawBar also sets the front face of a horizontal bar that much lower.
    S.Move(X - ValueToLength(E / 2), bmargin + Y + y3d).VRel(w).MoveRel(0, -w / 2);
    S.HRel(ValueToLength(E)).MoveRel(0, -w / 2).VRel(w);
  }
  S.EndPath();
}

// Draws a box from q1 to q3 with a line at q2 and whiskers to qmin and qmax. X is the slot
// position in both orientations; Left, Right and Bottom are the plot edges from which values are
// measured.
void THtChartTypeBar::DrawBoxPlot(int32_t Index, float X, float Left, float Right, float Bottom,
                                  uint32_t Color, const String& Id) {
  THtSVGWriter& S = *SVG;
  const float q1 = float(Chart->GetRowValue(Index, q1field));
  const float q2 = float(Chart->GetRowValue(Index, q2field));
  const float q3 = float(Chart->GetRowValue(Index, q3field));
  const float qmin = float(Chart->GetRowValue(Index, qminfield));
  const float qmax = float(Chart->GetRowValue(Index, qmaxfield));
  const int32_t n = Chart->VisibleSeriesCount();
  // The box takes half the slot and starts a quarter in, so a lone series is centered: a slot of
  // 100 gives a box from 25 to 75 with its whiskers at 50. With several series the half is divided
  // again by n + 1.
  float bw = xstep * xscale / 2;
  if (n > 1) bw /= float(n + 1);
  float s = Round(double(X) + bw / 2);
  // Process has taken bmargin off the position of a series that shares its slot, expecting the
  // drawing method to add it back.
  if (n > 1) s += bmargin;
  const float c = s + bw / 2;
  S.s(u"<g shape-rendering=\"crispEdges\"");
  if (!pathstyle.empty()) S.s(u" style=\"").s(pathstyle).s(u"\"");
  if (!Id.empty()) S.s(u" id=\"").s(HTMLEncodeAttr(Id)).s(u"\"");
  S.s(u">");
  // Opens a path and moves to its start. The caller chains the strokes and has to finish with
  // EndPath.
  auto whisker = [&](float x, float y) -> THtSVGWriter& {
    S.BeginPath(0, kGrey, 0, pathstyle);
    return S.Move(x, y);
  };
  if (Vertical) {
    const float top = Round(double(Bottom) - ValueToPos(q3));
    // The box goes first, since SVG paints in document order and its fill would hide a q2 line
    // drawn earlier.
    S.Rect(s, top, bw, ValueToLength(q3 - q1), Color, kGrey, 0, pathstyle);
    whisker(c, top).VRel(-ValueToLength(qmax - q3)).MoveRel(-bw / 2, 0).HRel(bw).EndPath();
    whisker(c, top + ValueToLength(q3 - q1))
        .VRel(ValueToLength(q1 - qmin))
        .MoveRel(-bw / 2, 0)
        .HRel(bw)
        .EndPath();
    whisker(s, Bottom - ValueToPos(q2)).HRel(bw - 1).EndPath();
  } else if (!RightToLeft()) {
    S.Rect(Left + ValueToPos(q1), s, ValueToLength(q3 - q1), bw, Color, kGrey, 0, pathstyle);
    whisker(Left + ValueToPos(q3), c)
        .HRel(ValueToLength(qmax - q3))
        .MoveRel(0, -bw / 2)
        .VRel(bw)
        .EndPath();
    whisker(Left + ValueToPos(q1), c)
        .HRel(-ValueToLength(q1 - qmin))
        .MoveRel(0, -bw / 2)
        .VRel(bw)
        .EndPath();
    whisker(Left + ValueToPos(q2), s).VRel(bw - 1).EndPath();
  } else {
    // Mirrored from the right edge. A rectangle is placed by its left side, which is now the q3
    // end.
    S.Rect(Right - ValueToPos(q3), s, ValueToLength(q3 - q1), bw, Color, kGrey, 0, pathstyle);
    whisker(Right - ValueToPos(q3), c)
        .HRel(-ValueToLength(qmax - q3))
        .MoveRel(0, -bw / 2)
        .VRel(bw)
        .EndPath();
    whisker(Right - ValueToPos(q1), c)
        .HRel(ValueToLength(q1 - qmin))
        .MoveRel(0, -bw / 2)
        .VRel(bw)
        .EndPath();
    whisker(Right - ValueToPos(q2), s).VRel(bw - 1).EndPath();
  }
  S.s(u"</g>");
}

// Draws the whole series in numbered steps, where later ones use the results of earlier ones: the
// range must be widened before the margins and scales are taken from it, and bmargin needs both
// xstep and y3d.
void THtChartTypeBar::Process(THtChartProcessor& AChart, THtXMLNode* Series, THtXMLNode* Data,
                              const String& xfield, const String& yfield,
                              const String& stackfield, THtSVGWriter& ASVG, const TRectF& R) {
  (void)Data;
  // Set before anything else, because RightToLeft and the drawing helpers go through these
  // pointers.
  Chart = &AChart;
  SVG = &ASVG;
  THtChartProcessor& C = AChart;

  // 1. Set-up.
  q1field = Series->GetAttribute(u"q1");
  q2field = Series->GetAttribute(u"q2");
  q3field = Series->GetAttribute(u"q3");
  qminfield = Series->GetAttribute(u"qmin");
  qmaxfield = Series->GetAttribute(u"qmax");
  // The y attribute stands in when the series has no id of its own.
  String idattr = Series->HasAttribute(u"id") ? Series->GetAttribute(u"id")
                                               : Series->GetAttribute(u"y");
  // Field names are upper-cased unless rows were supplied or the adapter keeps the case of its
  // attributes, the same condition that ReadSeriesFields applies.
  if (!C.RowsPresent && !(C.Adapter && C.Adapter->PreserveAttributeCase)) {
    for (String* f : {&q1field, &q2field, &q3field, &qminfield, &qmaxfield, &idattr})
      *f = UnicodeUpper(*f);
  }
  // Encoded once here, so the helpers can write pathstyle into a style attribute as it is.
  if (Series->HasAttribute(u"zindex"))
    pathstyle = u"z-index: " + HTMLEncodeAttr(Series->GetAttribute(u"zindex")) + u";";
  {
    int32_t v = 0;
    // A missing or non-numeric percent3d means 15, which makes y3d 15 / 4 = 3.75. An explicit 0
    // gives flat bars.
    percent3d = TryStrToInt(Series->GetAttribute(u"percent3d"), v) ? v : 15;
  }
  y3d = percent3d > 0 ? float(percent3d) / 4 : 0;
  ShowValue = Series->GetAttribute(u"marks") == u"true";
  Vertical = Series->GetAttribute(u"type") == u"vbar";
  BoxPlot = Series->GetAttribute(u"boxplot") == u"true";
  SidebySide = Series->GetAttribute(u"sidebyside") == u"true";
  const bool rtl = RightToLeft();
  const bool isNumberX = Series->GetAttribute(u"x-type") == u"number";

  TXList xlist;
  // CollectStacks supplies the x categories in xlist and works with the stack list that BarWidth
  // and step 9 count, so it has to run before any width is computed.
  if (!stackfield.empty()) {
    C.CollectStacks(xlist, Series, SidebySide);
    CalcSeriesColors(C, Series, 30);
  } else {
    CalcSeriesColors(C, Series, 10);
  }
  const int32_t rows = C.RowCount();

  // 2. Widening for box plots and error bars.
  if (stackfield.empty() && (BoxPlot || !C.efield.empty())) {
    // Whiskers and error bars reach past the plain values, so the range grows to hold them. A
    // value of 10 with error 4 needs 8 to 12, the same halves that DrawErrorBar draws. As the
    // current bound is the first argument of min and max, a NaN from a row does not replace it.
    for (int32_t i = 0; i < rows; ++i) {
      if (BoxPlot) {
        C.miny = std::min(C.miny, C.GetRowValue(i, q1field));
        C.maxy = std::max(C.maxy, C.GetRowValue(i, q3field));
        C.miny = std::min(C.miny, C.GetRowValue(i, qminfield));
        C.maxy = std::max(C.maxy, C.GetRowValue(i, qmaxfield));
      }
      if (!C.efield.empty()) {
        const double v = C.GetRowValue(i, yfield), e = C.GetRowValue(i, C.efield);
        C.miny = std::min(C.miny, v - e / 2);
        C.maxy = std::max(C.maxy, v + e / 2);
      }
    }
  }

  // 3. Categories.
  const bool fieldStacks = !stackfield.empty() && stackfield != u"*";
  // Stacking by a field can fold several rows into one category, so the distinct x texts are
  // counted. Otherwise the rows are.
  const int32_t N = fieldStacks ? int32_t(xlist.size()) : rows;

  // 4. Plot rectangle.
  float left, top, right, bottom;
  float labelw = float(std::max(C.XLabelMaxWidth + 20, 80));
  if (Vertical) {
    const String text = FormatFloat(C.ValueMarkFormat(), C.maxy);
    // Room for the value labels, estimated at 6 per character of the formatted maximum and at
    // least 50; ten characters give 60.
    const float vw = float(std::max<int64_t>(6 * int64_t(text.size()), 50));
    left = Round(double(R.Left) + vw + y3d);
    top = Round(R.Top) + 30;
    right = Round(R.Right) - 30;
    if (rtl) {
      left = Round(R.Left) + 30;
      right = Round(R.Right) - 60;
    }
    // A provisional slot width, used just to choose the label height: 50 from 100 upward, 70
    // percent of the estimate from 30, the full estimate below that. Step 5 computes xstep again
    // from the final rectangle.
    xstep = N > 0 ? (right - left) / float(N) : 1;
    if (xstep >= 100)
      labelw = 50;
    else if (xstep >= 30)
      labelw = Round(labelw * 0.7);
    bottom = Round(R.Bottom) - labelw;
  } else {
    left = Round(double(R.Left) + labelw + y3d);
    top = Round(R.Top) + 40;
    right = Round(R.Right) - 50;
    bottom = Round(R.Bottom) - 20;
    if (rtl) {
      left = R.Left + 30;
      right = R.Right - 120;
    }
  }
  ShareAxesRect(C, left, top, right, bottom);

  // 5. Scales.
  for (int32_t k = 0; C.Series && k < C.Series->Count(); ++k)
    C.GetYScale(C.Series->GetNode(k), ytop, ybottom, ystep);
  // Without a series list the scale comes from the series being drawn. With one, the loop above
  // passes over all of its nodes, so the series of a chart share a scale.
  if (!C.Series || C.Series->Count() == 0) C.GetYScale(Series, ytop, ybottom, ystep);
  xscale = 1;
  const float range = ytop - ybottom;
  if (Vertical) {
    yscale = (bottom - top) / range;
    xstep = N > 0 ? (right - left) / float(N) : 1;
  } else {
    yscale = (right - left) / range;
    xstep = N > 0 ? (bottom - top) / float(N) : 1;
  }
  // An empty range divides by zero and gives infinity or NaN. A scale of 0 keeps the coordinates
  // finite and draws bars without length.
  if (!std::isfinite(yscale)) yscale = 0;
  // A sixth of the slot on either side, plus half the depth. A flat chart with xstep 60 gets 10,
  // which leaves a bar of 40.
  bmargin = Round(double(xstep) * xscale / 6 + y3d / 2);

  // 6. Axes and label anchors.
  if (C.SeriesIndex == 0)
    C.DrawAxes(Vertical, xstep, xscale, ystep, yscale, y3d, 0, 0, ytop, ybottom, N, isNumberX,
               false, false, false, false, ASVG);
  // Horizontal bars grow from this edge, leftward when the direction is right to left. The
  // category labels stand 10 outside the same edge.
  const float origin = rtl ? right : left;
  const String xattr = rtl ? u"x=\"" + THtSVGWriter::NumToStr(right + 10, 1) + u"\""
                           : u"text-anchor=\"end\" x=\"" + THtSVGWriter::NumToStr(left - 10, 1) +
                                 u"\"";
  // Allows about 20 units of chart width per label: 100 categories on a width of 800 give a step
  // of 2. The step never falls below 1, and a width of 0 is kept out of the division.
  const int32_t labelStep = std::max(1, C.Width > 0 ? N * 20 / C.Width : 1);

  // 7. Slot starts.
  const float slot = xstep * xscale;
  // Multiplying by the index instead of adding slot after slot keeps rounding errors from piling
  // up. Columns read from right to left count from the right edge: with right 450 and slot 40,
  // category 2 starts at 450 - 80 - 40 = 330. Horizontal bars run downward in either direction.
  auto slotStart = [&](int32_t i) {
    float p = Round(double(i) * slot);
    if (Vertical)
      p = rtl ? right - p - Round(slot) : p + left;
    else
      p += top;
    return p;
  };
  const float extent = Vertical ? right - left : bottom - top;

  if (stackfield.empty()) {
    // 8. Plain series.
    const int32_t n = C.VisibleSeriesCount();
    // Spacing for series that share a slot. An extent of 600 with 5 rows and 3 series gives g = 40
    // and g2 = 13.3, so neighbors in the 120 wide slot are 120 / 3 - 13.3 = 26.7 apart and the
    // first is moved in by g / 2. The product is formed in 64 bits and raised to at least 1 before
    // dividing.
    float g = 0, g2 = 0;
    if (n >= 2) {
      g = float(int64_t(Round(extent)) / std::max<int64_t>(int64_t(rows) * n, 1));
      g2 = g / float(n);
    }
    for (int32_t i = 0; i < rows; ++i) {
      // Several series are told apart by color; a single one colors its rows instead, which is how
      // the legend by rows counts colors too.
      const int32_t c = n > 1 ? C.SeriesIndex : i;
      const float v = float(C.GetRowValue(i, yfield));
      float p = slotStart(i);
      // Kept before the shift for the series, because the label belongs to the whole slot.
      const float labelPos = p;
      // bmargin is taken off here since the drawing methods add it again.
      if (n > 1) p = p + g / 2 - bmargin + float(C.SeriesIndex) * (slot / float(n) - g2);
      String id;
      // An id that begins with '=' is evaluated for the row; other text is used as it stands.
      if (!idattr.empty() && idattr[0] == u'=')
        id = C.GetRowText(i, idattr);
      else
        id = idattr;
      if (BoxPlot)
        DrawBoxPlot(i, p, left, right, bottom - 1, C.SeriesColor(c), id);
      else if (Vertical)
        DrawBar(p, bottom - 1, 0, v, C.SeriesColor(c), C.SeriesColor2(c), {}, id, ShowValue);
      else
        DrawBar(origin, p, 0, v, C.SeriesColor(c), C.SeriesColor2(c), {}, id, ShowValue);
      // Drawn after the bar so that it lies on top, centered on the bar's value end.
      if (!C.efield.empty()) {
        const float e = float(C.GetRowValue(i, C.efield));
        if (Vertical)
          DrawErrorBar(p, bottom - 1 - ValueToPos(v), e);
        else
          DrawErrorBar(rtl ? origin - ValueToPos(v) : origin + ValueToPos(v), p, e);
      }
      // The first series alone writes the category labels, just as it alone draws the axes;
      // otherwise they would be repeated on top of each other.
      if (C.SeriesIndex == 0)
        C.DrawXLabel(ASVG, Vertical, i, xstep, xscale, y3d, labelPos, labelStep,
                     C.GetRowText(i, xfield), xattr);
    }
  } else {
    // 9. Stacked series.
    const int32_t m = int32_t(xlist.size());
    const int32_t k = C.StackList ? C.StackList->Count() : 0;
    float g = 0, g2 = 0;
    if (SidebySide) {
      g = float(int64_t(Round(extent)) / std::max<int64_t>(int64_t(m) * k, 1));
      g2 = g / float(std::max(k, 1));
    }
    for (int32_t i = 0; i < m; ++i) {
      const String& Ci = xlist[size_t(i)].Text;
      float p = slotStart(i);
      // Side by side bars move p along the slot. The label below needs the start again.
      const float remembered = p;
      // q sums squared errors, P and M the positive and negative values of the category. a and b
      // are the drawn heights of the two piles, in chart units instead of values.
      double q = 0, P = 0, M = 0;
      float a = 0, b = 0;
      if (SidebySide) p = p + g / 2 - bmargin;
      // Draws stack K within the current category by scanning the rows. A stack that the filter
      // hides returns at once, so it adds nothing to the piles, the totals or the error.
      auto barsOf = [&](int32_t K, bool pile) {
        const String& SK = (*C.StackList)[K];
        if (!C.FilterRecord(SK)) return;
        for (int32_t r = 0; r < rows; ++r) {
          if (C.GetRowText(r, xfield) != Ci) continue;
          float v;
          // With a stack field, SK is a value that the row has to match. With "*", SK is itself
          // the name of the field to read, so each matching row counts.
          if (fieldStacks) {
            if (C.GetRowText(r, stackfield) != SK) continue;
            v = float(C.GetRowValue(r, yfield));
          } else {
            v = float(C.GetRowValue(r, SK));
          }
          if (!C.efield.empty()) {
            const double e = C.GetRowValue(r, C.efield);
            q += e * e;
          }
          // Negative values start from their own pile, so mixed signs grow away from zero without
          // covering each other. Values 5, -3 and 2 at yscale 10 start at 0, 0 and 50.
          const float base = v < 0 ? Round(b) : Round(a);
          ASVG.s(kCRLF);
          // Piled bars carry no marks of their own; their category gets its totals further down.
          const bool mark = ShowValue && SidebySide;
          if (Vertical)
            DrawBar(p, (fieldStacks ? bottom + 0.5f : bottom - 1) - base, 0, v, C.SeriesColor(K),
                    C.SeriesColor2(K), SK, SK, mark);
          else
            DrawBar(origin + base, p, 0, v, C.SeriesColor(K), C.SeriesColor2(K), SK, SK, mark);
          if (pile) {
            const float len = fieldStacks ? v * yscale : Round(double(v) * yscale);
            // Right-to-left bars advance toward smaller x, so the pile offset, which is added to
            // origin, must shrink.
            const float d = (!Vertical && rtl) ? -len : len;
            if (v >= 0)
              a += d;
            else
              b += d;
          }
          if (v >= 0)
            P += v;
          else
            M += v;
        }
      };
      if (Vertical || !SidebySide) {
        for (int32_t K = 0; K < k; ++K) {
          barsOf(K, !SidebySide);
          if (SidebySide && Vertical) p = p + Round(double(slot) / k) - g2;
        }
      } else if (fieldStacks) {
        // Horizontal bars are placed downward as p grows, so running backward puts the first stack
        // at the bottom of the slot.
        for (int32_t K = k - 1; K >= 0; --K) {
          barsOf(K, false);
          p = p + slot / float(k) - g2;
        }
      }
      // Positive and negative totals are marked separately at the two ends of the pile. A total of
      // zero gets no mark.
      if (ShowValue && !SidebySide) {
        if (Vertical) {
          const float x = p + slot / 2;
          if (P > 0) ASVG.s(C.ValueMark(x, bottom - ValueToPos(float(P)) - 10, float(P), u"middle"));
          if (M < 0) ASVG.s(C.ValueMark(x, bottom - ValueToPos(float(M)) + 13, float(M), u"middle"));
        } else {
          const float y = top + Round(double(i) * slot) + slot * 0.5f + 3;
          if (rtl) {
            if (M < 0) ASVG.s(C.ValueMark(origin - ValueToPos(float(M)) + 10, y, float(M), u"start"));
            if (P > 0) ASVG.s(C.ValueMark(origin - ValueToPos(float(P)) - 10, y, float(P), u"end"));
          } else {
            if (M < 0) ASVG.s(C.ValueMark(origin + ValueToPos(float(M)) - 5, y, float(M), u"end"));
            if (P > 0) ASVG.s(C.ValueMark(origin + ValueToPos(float(P)) + 10, y, float(P), u"start"));
          }
        }
      }
      p = remembered;
      if (!C.efield.empty() && !SidebySide) {
        // Errors of the stacked values combine as the root of the sum of squares: 3 and 4 give 5.
        // The single error bar sits at the end of the positive pile.
        const float e = float(std::sqrt(q));
        if (Vertical)
          DrawErrorBar(p, bottom - 1 - ValueToPos(0) - Round(a), e);
        else if (rtl)
          DrawErrorBar(origin - ValueToPos(0) + Round(a), top + Round(double(i) * slot), e);
        else
          DrawErrorBar(origin + ValueToPos(0) + Round(a), top + Round(double(i) * slot), e);
      }
      if (C.SeriesIndex == 0)
        C.DrawXLabel(ASVG, Vertical, i, xstep, xscale, y3d, p, labelStep, Ci, xattr);
    }
  }

  // 10. End of the series.
  if (!Defs.empty()) ASVG.s(kCRLF).s(u"<defs>").s(Defs).s(u"</defs>").s(kCRLF);
  // Stacks by field get their legend here, named after the stacks, since the document's own legend
  // is written just for charts with more than one series.
  if (fieldStacks && C.Legend.Visible && C.StackList)
    ASVG.s(C.GenerateLegend(Series, &C.StackList->Items, nullptr));
}

}  // namespace ht
