// What the cartesian chart types draw through the processor: the 3D back wall,
// the grids, the axis marks and titles, the category labels and value labels;
// and the ids and ellipse points the other types use.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "canvas/svg_writer.h"
#include "core/base/date_parse.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_writer.h"
#include "reports/charts/chart_processor.h"

namespace ht {

namespace {

constexpr StringView kCRLF = u"\r\n";
// No axis has more grid lines than this (a step too small for the range, or a
// range beyond the numbers, would otherwise make millions of them).
constexpr int64_t kMaxAxisValues = 10000;

String N2(double v) {
  return THtSVGWriter::NumToStr(v, 2);
}

// ` fill="colour"` of a colour attribute of the definition; empty when there is
// none. The colour is written in its normal form, never as given.
String ColorAttr(const THtXMLNode* Packet, StringView Path) {
  const String text = Packet ? Packet->GetNode1(Path) : String();
  if (text.empty()) return {};
  return u" fill=\"" + HTMLColortoStr(HTMLColorToAlphaColor(text)) + u"\"";
}

// Builds a CSS declaration for a style, where ColorAttr builds an attribute; a null node or a
// missing colour adds nothing.
String ColorStyle(const THtXMLNode* Legend, StringView Name) {
  const String text = Legend ? Legend->GetAttribute(Name) : String();
  if (text.empty()) return {};
  return u" fill:" + HTMLColortoStr(HTMLColorToAlphaColor(text));
}

// NaN and infinities become 0, and the clamp keeps huge values inside the int64_t range before
// they are converted.
int64_t RoundOr0(double v) {
  if (!std::isfinite(v)) return 0;
  return RoundHalfEven(std::clamp(v, -1e15, 1e15));
}

// Guards the one generator that all charts share: both reseeding and drawing change its state, so
// each needs this lock.
std::mutex idLock;
std::mt19937_64& IdGenerator() {
  static std::mt19937_64 g{std::random_device{}()};
  return g;
}

}  // namespace

// After the same seed, the same sequence of GenerateID calls gives the same ids.
void SetChartIDSeed(uint64_t Seed) {
  std::lock_guard lock(idLock);
  IdGenerator().seed(Seed);
}

// A linear axis gets the multiples of s nearest to b through the one nearest to t, so an end value
// can lie up to half a step outside the range: 1 to 10 by 5 gives 0, 5, 10. A log axis gets b plus
// evenly spaced powers of ten: 0 to 100 by 50 makes n = 2 and k = 1, hence 1, 10, 100. Unusable
// input gives an empty list, which draws no grid lines.
std::vector<double> THtChartProcessor::AxisValues(double b, double t, double s, bool Log) {
  std::vector<double> values;
  if (!std::isfinite(b) || !std::isfinite(t) || !std::isfinite(s) || s <= 0) return values;
  const double lo = b / s, hi = t / s;
  // Finite inputs can still overflow in the division, and the bound keeps the rounded quotients
  // and their difference within int64_t.
  if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 1e15 || std::fabs(hi) > 1e15)
    return values;
  const int64_t first = RoundHalfEven(lo), last = RoundHalfEven(hi);
  if (!Log) {
    if (last - first >= kMaxAxisValues) return values;
    // Multiplying the index by s keeps rounding errors from adding up along the axis, as repeated
    // addition would let them.
    for (int64_t i = first; i <= last; ++i) values.push_back(double(i) * s);
    return values;
  }
  // At least one interval, because n divides the exponent range below.
  const int64_t n = std::max<int64_t>(1, last - first);
  if (n >= kMaxAxisValues) return values;
  const double k = std::log10(std::max(1.0, t - b)) / double(n);
  for (int64_t i = 0; i <= n; ++i) values.push_back(b + std::pow(10.0, double(i) * k));
  return values;
}

namespace {

// Returns the distance from the axis origin, measured from t instead of b when reversed. With b =
// 10, t = 60 and scale 2, the value 30 maps to 40, or to 60 reversed. On a log axis, distances
// below 1 count as 1, so the logarithm never goes negative: distance 100 at scale 50 maps to 101.
int32_t MapAxis(double v, double b, double t, double scale, bool Reverse, bool Log) {
  const double d = Reverse ? t - v : v - b;
  const double p = Log ? std::log10(std::max(1.0, d)) * scale + 1 : d * scale;
  // The clamp makes the narrowing to int32_t lossless.
  return int32_t(std::clamp<int64_t>(RoundOr0(p), -1000000000, 1000000000));
}

}  // namespace

int32_t THtChartProcessor::MapY(double v) const {
  return MapAxis(v, FYBottom, FYTop, FYScale, FYReverse, FYLog);
}

int32_t THtChartProcessor::MapX(double v) const {
  return MapAxis(v, FXBottom, FXTop, FXScale, FXReverse, FXLog);
}

// With Vertical set, values rise from Bottom and x runs right from Left. Otherwise values run
// right from Left, while x runs down from Top for categories and up from Bottom for numbers. SVG
// paints in document order, so the wall must come first to stay behind the grids and marks.
void THtChartProcessor::DrawAxes(bool Vertical, float xstep, float xscale, float ystep,
                                 float yscale, float dx, float xtop, float xbottom, float ytop,
                                 float ybottom, int32_t Count, bool IsNumberX, bool XReverse,
                                 bool YReverse, bool XLog, bool YLog, THtSVGWriter& SVG) {
  // Stored before anything is drawn, because MapX and MapY read these fields, not the parameters.
  FXTop = xtop, FXBottom = xbottom, FXScale = xscale, FXReverse = XReverse, FXLog = XLog;
  FYTop = ytop, FYBottom = ybottom, FYScale = yscale, FYReverse = YReverse, FYLog = YLog;
  const float Left = AxesRect.Left, Top = AxesRect.Top, Right = AxesRect.Right,
              Bottom = AxesRect.Bottom;
  const bool rtl = Direction == TCSSDirection::cdRTL;
  // 1. The back wall.
  if (dx != 0) {
    // The outline encloses an L-shaped band left of and below the plot, offset by dx, which forms
    // the side wall and floor.
    SVG.BeginPath(0xFFE0E0E0, 0, 0);
    SVG.Move(Left - 1, Top).LineTo(Left - dx, Top + dx).VRel(Bottom - Top).HRel(Right - Left);
    SVG.LineRel(dx, -dx).HRel(Left - Right).VRel(Top - Bottom).Z();
    SVG.EndPath();
  }
  // 2. The value grid.
  const std::vector<double> yvalues = AxisValues(ybottom, ytop, ystep, YLog);
  SVG.BeginPath(0, GridColor, 0, {}, true, u"class=\"xlines\"");
  for (double v : yvalues) {
    const int32_t p = MapY(v);
    if (Vertical) {
      // The half-pixel offset centres a one-pixel line on a pixel row instead of smearing it over
      // two.
      const float y = float(RoundOr0(double(Bottom) - p)) + 0.5f;
      SVG.Move(Left, y).LineRel(Right - Left, 0).Z();
    } else {
      const float x = float(RoundOr0(double(Left) + p)) + 0.5f;
      SVG.Move(x, Top).LineRel(0, Bottom - Top).Z();
    }
  }
  SVG.EndPath();
  // 3. The value marks.
  SVG.s(kCRLF).s(u"<g id=\"ymarks\"").s(ColorAttr(Packet.get(), u"legend/@y-color")).s(u">");
  const float markX = rtl ? Right + 10 : Left - 10;
  const StringView markAnchor = rtl ? StringView() : StringView(u"end");
  const StringView onclick =
      IsActive ? StringView(u"onclick=\"THtChartTransformer.ToggleMarks(this)\"") : StringView();
  for (double v : yvalues) {
    SVG.s(kCRLF);
    const String text = FormatFloat(YMarkFormat(), v);
    const int32_t p = MapY(v);
    if (Vertical)
      SVG.Text(markX, Bottom - float(p) + 5, markAnchor, text, {}, {}, onclick);
    else
      SVG.Text(rtl ? Right - float(p) : Left + float(p), Top - 5, u"middle", text, {}, {}, onclick);
  }
  SVG.s(kCRLF).s(u"</g>");
  // 4. The x grid.
  SVG.s(kCRLF);
  SVG.BeginPath(0, GridColor, 0, {}, true, u"class=\"xlines\"");
  // Filled only for a numeric axis and kept for step 5, so marks and grid lines use the same
  // values.
  std::vector<double> xvalues;
  if (!IsNumberX) {
    // Count categories need Count + 1 boundaries: 3 categories, 40 wide, give lines at 0, 40, 80
    // and 120.
    for (int32_t i = 0; i <= Count; ++i) {
      const float d = float(RoundOr0(double(i) * xstep * xscale));
      if (Vertical)
        SVG.Move(Left + d + 0.5f, Top).LineRel(0, Bottom - Top).Z();
      else
        SVG.Move(Left, Top + d + 0.5f).LineRel(Right - Left, 0).Z();
    }
  } else {
    xvalues = AxisValues(xbottom, xtop, xstep, XLog);
    for (double v : xvalues) {
      const int32_t p = MapX(v);
      if (Vertical)
        SVG.Move(float(RoundOr0(double(Left) + 0.5 + p)), Top).LineRel(0, Bottom - Top).Z();
      else
        SVG.Move(Left, float(RoundOr0(double(Bottom) + 0.5 - p))).LineRel(Right - Left, 0).Z();
    }
  }
  SVG.EndPath();
  // 5. The x marks of a numeric x axis.
  if (IsNumberX) {
    SVG.s(kCRLF).s(u"<g id=\"xmarks\"").s(ColorAttr(Packet.get(), u"legend/@x-color")).s(u">");
    for (double v : xvalues) {
      const String text = FormatFloat(XMarkFormat(), v);
      const int32_t p = MapX(v);
      if (!Vertical)
        SVG.Text(markX, Bottom - float(p) + 5, markAnchor, text);
      else
        SVG.Text(rtl ? Right - float(p) : Left + float(p), Bottom + dx + 12, u"middle", text);
    }
    SVG.s(kCRLF).s(u"</g>");
  }
  // 6. The axis titles.
  if (Legend.Node) {
    const float midX = Left + (Right - Left) / 2;
    const float midY = Top + (Bottom - Top) / 2;
    // A title beside the plot stands opposite the side of the marks. Text placed at Right + 3
    // turns about Right + 13, which puts its baseline 13 units outside the plot, reading
    // downwards.
    const String rot90 = u"rotate(90 " + N2(double(Right) + 13) + u" ," + N2(midY) + u" )";
    const String rotM90 = u"rotate(-90 10," + N2(midY) + u" )";
    const String xname = Legend.Node->GetAttribute(u"x-name");
    if (!xname.empty()) {
      const String style = ColorStyle(Legend.Node, u"x-color");
      if (Vertical)
        SVG.Text(midX, IsNumberX ? Bottom + 32 : float(Height) - 16, u"middle", xname, style);
      else if (!rtl)
        SVG.Text(Right + 3, midY, u"middle", xname, style, rot90);
      else
        SVG.Text(0, midY, u"middle", xname, style, rotM90);
    }
    const String yname = Legend.Node->GetAttribute(u"y-name");
    if (!yname.empty()) {
      const String style = ColorStyle(Legend.Node, u"y-color");
      if (!Vertical)
        SVG.Text(midX, float(Height) - 16, u"middle", yname, style);
      else if (!rtl)
        SVG.Text(Right + 3, midY, u"middle", yname, style, rot90);
      else
        SVG.Text(0, midY, u"middle", yname, style, rotM90);
    }
  }
}

// With Vertical set, Left already places this label and Index only thins the labels out; otherwise
// Index gives the row, Left is unused, and Attrs must bring the x position.
void THtChartProcessor::DrawXLabel(THtSVGWriter& SVG, bool Vertical, int32_t Index, float xstep,
                                   float xscale, float dx, float Left, int32_t LabelStep,
                                   const String& Text, const String& Attrs) {
  String label = Text;
  const String& fmt = XMarkFormat();
  // A mark format without "#" is taken as a date format and tried on the text; a parse result of 0
  // also leaves the label unchanged.
  if (!fmt.empty() && fmt.find(u'#') == String::npos && !Text.empty()) {
    try {
      const TDateTime d = StrToDateTimeMask(Text, StringView());
      if (d != 0) label = FormatDateTime(fmt, d);
    } catch (const Exception&) {
      // Not a date: the label keeps its text.
    }
  }
  const bool link = IsActive && !stackfield.empty();
  if (link) SVG.s(u"<a onclick=\"THtChartTransformer.ToggleStack(this)\">");
  const float Bottom = AxesRect.Bottom, Top = AxesRect.Top;
  if (Vertical) {
    const float w = xstep * xscale;
    StringView anchor = u"middle";
    float offset = 0;
    String transform;
    // Labels turn as room shrinks. With XLabelMaxWidth 100, a width of 60 is below 70 and turns
    // them by 90 degrees, 80 turns them by 45, and 100 leaves them level.
    if (float(XLabelMaxWidth) * 0.7f > w) {
      anchor = u"end";
      offset = 12;
      // The pivot lies 7 left of and 3 above the text's anchor, so the turned label ends 4 units
      // below Bottom + dx and hangs down from there.
      transform = u"rotate(-90, " + N2(double(Left) + xstep / 2 + 5) + u" ," +
                  N2(double(Bottom) + 11 + dx) + u" )";
    } else if (w < float(XLabelMaxWidth)) {
      anchor = u"end";
      offset = 12;
      transform = u"rotate(-45, " + N2(double(Left) + xstep / 2 + 8) + u" ," +
                  N2(double(Bottom) + 15 + dx) + u" )";
    }
    // Keeps the modulo from dividing by zero; a step of 3 shows labels 0, 3, 6.
    const int32_t step = std::max(1, LabelStep);
    if (Index % step == 0)
      SVG.Text(Left + xstep / 2 + offset, Bottom + 14 + dx, anchor, label, {}, transform);
  } else {
    SVG.s(u"<text ").s(Attrs).s(u" y=\"");
    SVG.Num(double(Top) + double(Index) * xstep * xscale + xstep / 2 + 5, 4);
    // The label goes into raw markup here, so it must be encoded first.
    SVG.s(u"\">").s(XMLEncode(label)).s(u"</text>");
  }
  if (link) SVG.s(u"</a>");
}

// Uses a writer of its own and returns the markup, so the caller decides when the mark enters the
// drawing.
String THtChartProcessor::ValueMark(float X, float Y, float Value, StringView Anchor) {
  THtSVGWriter svg(256);
  svg.Text(X, Y, Anchor, FormatFloat(ValueMarkFormat(), Value), {}, {}, u"class=\"valuemark\"");
  return svg.AsString();
}

String THtChartProcessor::GenerateID() {
  uint64_t a, b;
  {
    // One lock covers both draws, so another thread cannot take or reseed a number between the two
    // halves.
    std::lock_guard lock(idLock);
    a = IdGenerator()();
    b = IdGenerator()();
  }
  // A version 4 (random) UUID.
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  // Sets the top two bits to 10, the UUID variant, so this half starts with 8, 9, A or B.
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String id = u"{";
  // Writes the highest four bits first, giving 32 digits in braces without dashes.
  for (int i = 60; i >= 0; i -= 4) id += kHex[(a >> i) & 0xF];
  for (int i = 60; i >= 0; i -= 4) id += kHex[(b >> i) & 0xF];
  id += u'}';
  return id;
}

// Angles are in degrees and the points are relative to the ellipse's centre. SVG's y axis points
// down, so 90 degrees with RY = 50 gives about (0, 50), below the centre.
void THtChartProcessor::EllipsePoints(float A1, float A2, float RX, float RY, float& X1, float& Y1,
                                      float& X2, float& Y2) {
  const double r1 = double(A1) * M_PI / 180, r2 = double(A2) * M_PI / 180;
  X1 = RX * float(std::cos(r1));
  Y1 = RY * float(std::sin(r1));
  X2 = RX * float(std::cos(r2));
  Y2 = RY * float(std::sin(r2));
}

}  // namespace ht
