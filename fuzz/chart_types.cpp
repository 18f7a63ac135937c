// Any chart definition drawn by every standard chart type (pie, donut, bar, vbar,
// line, area, scatter, linescatter, bubble, map), then, as an interactive chart in
// a page, changed by the chart transformer's operations. The first byte picks the
// type and the operations, the rest is the definition. The result is SVG or one of
// the documented exceptions; the transformed chart keeps its definition, stored as
// one comment.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/html/html_node.h"
#include "core/xml_json/xml_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_transformer.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_elements.h"

using namespace ht;

namespace {

constexpr const char16_t* kTypes[] = {u"pie",     u"donut",       u"bar",    u"vbar", u"line",
                                      u"area",    u"scatter",     u"linescatter", u"bubble",
                                      u"map"};

void SeriesOf(THtXMLNode* N, std::vector<THtXMLNode*>& Out) {
  std::vector<std::pair<THtXMLNode*, int32_t>> stack{{N, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->Count()) {
      stack.pop_back();
      continue;
    }
    THtXMLNode* c = node->GetNode(next++);
    if (!c || c->Tag().empty()) continue;
    if (c->Tag() == u"s") Out.push_back(c);
    stack.push_back({c, 0});
  }
}

void Transform(THtNode* Svg, int32_t Op) {
  switch (Op % 9) {
    case 0:
      THtChartTransformer::SetType(Svg, kTypes[(Op / 9) % 10]);
      break;
    case 1:
      THtChartTransformer::SetLegendPos(Svg, Op & 16 ? u"bottom" : u"left");
      break;
    case 2:
      THtChartTransformer::ToggleMarks(Svg);
      break;
    case 3:
      THtChartTransformer::Toggle3d(Svg);
      break;
    case 4:
      THtChartTransformer::ToggleSidebySide(Svg);
      break;
    case 5:
      THtChartTransformer::ToggleStack(Svg);
      break;
    case 6:
      THtChartTransformer::ToggleLegend(Svg, Op & 16 ? u"a" : u"b~#~c");
      break;
    case 7:
      THtChartTransformer::Resize(Svg);
      break;
    default:
      break;
  }
}

THtNode* ChartSvg(THtNode* Root) {
  for (THtNode* n = Root; n; n = n->NextNode())
    if (!n->Tag().empty() && SameTextAscii(n->Tag(), u"svg")) {
      THtNode* host = nullptr;
      if (THtChartTransformer::FindChartDefinition(n, host)) return n;
    }
  return nullptr;
}

// The definition stored in the page stays one comment.
void CheckStored(const String& Html) {
  for (size_t p = Html.find(u"<xchart><!--"); p != String::npos;
       p = Html.find(u"<xchart><!--", p + 1)) {
    const size_t dashes = Html.find(u"--", p + 12);
    if (dashes == String::npos || StringView(Html).substr(dashes, 12) != u"--></xchart>")
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    UseTestCanvasClass();
    SetChartIDSeed(1);
    return true;
  }();
  (void)ready;
  if (size < 1 || size > 65536) return 0;
  const uint8_t sel = data[0];
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  try {
    std::unique_ptr<THtXMLNode> def = THtXMLNode::Create(text);
    if (!def || def->Tag().empty()) return 0;
    def->SetTag(u"chart");
    std::vector<THtXMLNode*> series;
    SeriesOf(def.get(), series);
    for (THtXMLNode* s : series) s->SetAttr(u"type", kTypes[sel % 10]);
    // The type alone, outside a page.
    {
      const String code = def->Code();
      THtChartProcessor p;
      p.Parse(def.get(), code);
      (void)p.GenerateHTML();
    }
    // As an interactive chart of a page, changed twice.
    def->SetAttr(u"active", u"true");
    THtmlNode page;
    page.Parse(ReportElementsToHtml(u"<div>" + def->Code() + u"</div>"));
    if (THtNode* svg = ChartSvg(&page)) {
      Transform(svg, sel / 10);
      Transform(svg, sel / 3 + 5);
      const String out = page.OuterHTML();
      CheckStored(out);
      if (!ChartSvg(&page)) std::abort();  // the definition went missing
    }
  } catch (const Exception&) {
  }
  return 0;
}
