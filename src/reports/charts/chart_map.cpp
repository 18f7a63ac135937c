// The map chart type: regions of an SVG map coloured by the class of their value.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/svg_writer.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_standard_types.h"

namespace ht {

namespace {

// Draws a map chart by writing a style sheet that fills the regions of an SVG map held in the
// series. Process turns the value of a row into a class, the class into a palette colour and the
// row's x text into the id of a region. CalcLegend and Process take the scale from the same
// GetYScale and pass it through MapRange and LegendTexts, so the space reserved for the legend
// agrees with the texts written.
constexpr StringView kCRLF = u"\r\n";
constexpr StringView kLegendFormat = u"#,0.##;-#,0.##";

// For a scale from 0 to 1000 the result is 1000 when linear and 3 when logarithmic. A span of 0
// has no finite logarithm; LegendTexts answers that with an empty list.
double MapRange(bool Logarithmic, float ytop, float ybottom) {
  const double d = double(ytop) - ybottom;
  return Logarithmic ? std::log10(d) : d;
}

// The first element below Map (depth first, document order) whose attribute Name
// equals Value exactly.
THtXMLNode* FindRegion(THtXMLNode* Map, StringView Name, StringView Value) {
  // Each entry holds a node and the index of its next child, so deep maps use no call stack.
  std::vector<std::pair<THtXMLNode*, int32_t>> stack{{Map, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->Count()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before a child is pushed, because push_back can invalidate the references
    // node and next.
    THtXMLNode* c = node->GetNode(next++);
    if (!c || c->Tag().empty()) continue;
    if (c->HasAttribute(Name) && c->GetAttribute(Name) == Value) return c;
    if (c->Count() > 0) stack.push_back({c, 0});
  }
  return nullptr;
}

// An id as a CSS identifier: letters, digits, "-", "_" and characters past ASCII
// as they are, everything else (and a leading digit) as a hexadecimal escape, so
// that no id can end the rule or the style element.
String CSSIdent(StringView Id) {
  String r;
  for (size_t i = 0; i < Id.size(); ++i) {
    const Char c = Id[i];
    const bool digit = c >= u'0' && c <= u'9';
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                       c == u'-' || c >= 0x80 || digit;
    if (plain && !(digit && i == 0)) {
      r += c;
    } else {
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      r += u'\\';
      bool lead = true;
      for (int shift = 12; shift >= 0; shift -= 4) {
        const int d = (c >> shift) & 15;
        // Leading zeros are left out, but the last digit is written even for 0.
        if (lead && d == 0 && shift > 0) continue;
        lead = false;
        r += kHex[d];
      }
      // The space ends the escape. Without it a following hex digit would be read as part of it:
      // "1a" becomes "\31 a".
      r += u' ';
    }
  }
  return r;
}

}  // namespace

bool THtChartTypeMap::ShowLegend(THtChartProcessor& Chart) {
  (void)Chart;
  return true;
}

// Linear classes count whole steps above ybottom: 50 with bottom 0 and step 20 gives 2.
// Logarithmic ones are tenths of the range, rounded: 100 with bottom 0 and range 3 gives 6.67, so
// 7.
int32_t THtChartTypeMap::ValueClass(double v, bool Logarithmic, float ybottom, float ystep,
                                    double range) {
  double c;
  if (Logarithmic)
    c = double(RoundHalfEven(std::clamp(std::log10(v - ybottom) / range * 10, -1e9, 1e9)));
  else
    c = double(Trunc(std::clamp((v - ybottom) / double(ystep), -1e9, 1e9)));
  // A value below the scale's bottom (or one without a class) takes the first.
  if (!std::isfinite(c) || c < 0) return 0;
  // The clamp to 1e9 above keeps this cast within int32_t.
  return int32_t(c);
}

std::vector<String> THtChartTypeMap::LegendTexts(bool Logarithmic, double range) {
  std::vector<String> texts;
  if (!std::isfinite(range) || range <= 0) return texts;
  // A linear range of 100 gives "0 - 10" to "90 - 100"; a logarithmic range of 3 starts with "1 -
  // 2".
  const double step = range / 10;
  // Rounding of the steps may add an eleventh text; never more than a few.
  for (double e = 0; range > e && texts.size() < 12; e += step) {
    const double a = Logarithmic ? std::pow(10.0, e) : e;
    const double b = Logarithmic ? std::pow(10.0, e + step) : e + step;
    texts.push_back(FormatFloat(kLegendFormat, a) + u" - " + FormatFloat(kLegendFormat, b));
  }
  return texts;
}

void THtChartTypeMap::CalcLegend(THtChartProcessor& Chart, THtXMLNode* Series) {
  const bool log = Series->GetAttribute(u"logarithmic") == u"true";
  float ytop = 0, ybottom = 0, ystep = 1;
  Chart.GetYScale(Series, ytop, ybottom, ystep);
  const std::vector<String> texts = LegendTexts(log, MapRange(log, ytop, ybottom));
  // The count has to be set before CalcLegendRect, which receives it.
  Chart.Legend.Count = int32_t(texts.size());
  const int32_t width = Chart.CalcLegendWidth(Series, &texts);
  Chart.Legend.CalcLegendRect(Chart.Packet.get(), Chart.DefaultChartRect, Chart.Legend.Count,
                              width, 20, Chart.Direction);
}

void THtChartTypeMap::Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
                              const String& xfield, const String& yfield,
                              const String& stackfield, THtSVGWriter& SVG, const TRectF& R) {
  (void)Data;
  (void)stackfield;
  (void)R;
  THtXMLNode* map = Series->NodebyName(u"map");
  if (!map) return;
  const bool log = Series->GetAttribute(u"logarithmic") == u"true";
  Chart.CalcColors(10);
  float ytop = 0, ybottom = 0, ystep = 1;
  Chart.GetYScale(Series, ytop, ybottom, ystep);
  const double range = MapRange(log, ytop, ybottom);
  const bool byId = SameTextAscii(xfield, u"id");
  const String key = UnicodeLower(xfield);

  String style;
  for (int32_t i = 0; i < Chart.RowCount(); ++i) {
    const double v = Chart.GetRowValue(i, yfield);
    const int32_t cls = ValueClass(v, log, ybottom, ystep, range);
    const String x = Chart.GetRowText(i, xfield);
    THtXMLNode* region = key.empty() ? nullptr : FindRegion(map, key, x);
    // With "id" as the x field the text itself is the id, so a rule is written even when
    // FindRegion finds nothing.
    const String id = byId ? x : region ? region->GetAttribute(u"id") : String();
    if (!id.empty()) {
      // Rows that name the same region each add a rule; by the CSS cascade the last one wins.
      style += u"#" + CSSIdent(id) + u" {fill: " + HTMLColortoStr(Chart.SeriesColor(cls)) + u"}";
      style += kCRLF;
    }
    if (!Chart.hintfield.empty() && region)
      region->SetAttr(u"title",
                      region->GetAttribute(u"title") + Chart.GetRowText(i, Chart.hintfield));
  }

  const std::vector<String> texts = LegendTexts(log, range);
  SVG.s(u"<g>").s(Chart.GenerateLegend(Series, &texts, nullptr)).s(u"</g>");
  // The titles and the new tag are set on the series' own tree and must be in place before Code()
  // writes it out.
  map->SetTag(u"g");
  SVG.s(kCRLF).s(u"<style>").s(style).s(u"</style>").s(map->Code());
}

}  // namespace ht
