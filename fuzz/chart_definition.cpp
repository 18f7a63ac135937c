// Any chart definition (rows, expressions, formats, sizes, legends, colours, stacks)
// through the chart element and the processor, with a chart type that draws axes,
// labels, value marks and the legend through the processor's services. The result
// is an SVG document or one of the documented exceptions; an interactive chart's
// stored definition never holds "--".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/svg_writer.h"
#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/html/html_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_elements.h"

using namespace ht;

namespace {

class TFuzzChart : public THtChartType {
 public:
  static bool ShowLegend(THtChartProcessor&) { return true; }
  void Process(THtChartProcessor& C, THtXMLNode* S, THtXMLNode*, const String& xfield,
               const String& yfield, const String& stackfield, THtSVGWriter& SVG,
               const TRectF& R) override {
    float top, bottom, step, xtop, xbottom, xstep;
    C.GetYScale(S, top, bottom, step);
    C.GetXScale(S, xtop, xbottom, xstep);
    const bool vertical = S->GetAttribute(u"vertical") != u"false";
    const bool log = S->GetAttribute(u"log") == u"true";
    if (C.SeriesIndex == 0)
      C.AxesRect = TRectF{R.Left + 40, R.Top + 10, R.Right - 10, R.Bottom - 30};
    const int32_t n = C.RowCount();
    const float range = top - bottom;
    const float yscale = range != 0 ? C.AxesRect.Height() / range : 1;
    const float cat = n > 0 ? C.AxesRect.Width() / float(n) : 1;
    C.DrawAxes(vertical, S->GetAttribute(u"numeric") == u"true" ? xstep : cat, 1, step, yscale,
               S->HasAttribute(u"dx") ? 10.0f : 0.0f, xtop, xbottom, top, bottom, n,
               S->GetAttribute(u"numeric") == u"true", S->HasAttribute(u"xrev"),
               S->HasAttribute(u"yrev"), log, log, SVG);
    for (int32_t i = 0; i < n && i < 200; ++i) {
      C.DrawXLabel(SVG, vertical, i, cat, 1, 0, C.AxesRect.Left + float(i) * cat, 1 + i % 3,
                   C.GetRowText(i, xfield), u"x=\"1\"");
      SVG.s(C.ValueMark(float(i), 0, float(C.GetRowValue(i, yfield)), u"middle"));
    }
    if (!stackfield.empty()) {
      TXList x;
      C.CollectStacks(x, S, S->GetAttribute(u"sidebyside") == u"true");
      C.SortBySum(x);
    }
    if (C.Legend.Visible) SVG.s(C.GenerateLegend(S, nullptr, nullptr));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    UseTestCanvasClass();
    RegisterChartType(u"fuzz", ChartTypeClassOf<TFuzzChart>(), u"Fuzz");
    SetChartIDSeed(1);
    return true;
  }();
  (void)ready;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const String html = ReportElementsToHtml(text);
    // The stored definition of an interactive chart stays one comment.
    for (size_t p = html.find(u"<xchart><!--"); p != String::npos;
         p = html.find(u"<xchart><!--", p + 1)) {
      const size_t start = p + 12;
      // The first "--" after the comment's start is its end.
      const size_t dashes = html.find(u"--", start);
      if (dashes == String::npos || StringView(html).substr(dashes, 12) != u"--></xchart>")
        std::abort();
    }
  } catch (const Exception&) {
  }
  return 0;
}
