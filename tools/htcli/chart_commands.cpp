// Chart commands: a chart definition drawn as SVG.
#include <cstdio>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/string.h"
#include "qt_app.h"
#include "reports/chart_types.h"
#include "reports/report_document.h"

namespace {

// The first svg element of Html as a file of its own: with the SVG namespace and
// viewBox in SVG's case (the chart writes the attribute names as HTML has them).
std::string StandaloneChartSvg(const std::string& Html) {
  const size_t start = Html.find("<svg");
  const size_t end = Html.rfind("</svg>");
  if (start == std::string::npos || end == std::string::npos || end < start) return Html;
  std::string s = Html.substr(start, end + 6 - start);
  const size_t head = s.find('>');
  std::string tag = s.substr(0, head);
  const size_t vb = tag.find(" viewbox=");
  if (vb != std::string::npos) tag.replace(vb, 9, " viewBox=");
  tag.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
  return tag + s.substr(head);
}

}  // namespace

HTCLI_COMMAND(chart, "[--qt] [--svg] FILE",
              "the SVG a chart definition (or a report template holding charts) gives; "
              "--qt: legend texts measured with the installed fonts (else the test canvas), "
              "--svg: only the first svg, as a standalone SVG file") {
  bool qt = false, standalone = false;
  std::string file;
  for (const std::string& a : args) {
    if (a == "--qt")
      qt = true;
    else if (a == "--svg")
      standalone = true;
    else if (file.empty())
      file = a;
    else
      return 2;
  }
  if (file.empty()) return 2;
  if (qt)
    htcli::EnsureQtApp();
  else
    ht::UseTestCanvasClass();
  auto doc = ht::THtReportDocument::CreatefromString(ht::Utf8ToString(htcli::ReadFileBytes(file)));
  std::string out = ht::StringToUtf8(doc->Render());
  if (standalone) out = StandaloneChartSvg(out);
  htcli::WriteStdout(out + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(chart_types, "chart-types", "", "the registered chart types, in menu order") {
  if (!args.empty()) return 2;
  for (const ht::THtChartTypeContainer& t : ht::ChartTypes().Entries())
    htcli::WriteStdout(ht::StringToUtf8(t.Name) + "\t" + ht::StringToUtf8(t.Title) + "\n");
  return 0;
}
