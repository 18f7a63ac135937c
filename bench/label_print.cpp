// Goods labels printed from one HTML file to a PDF in picture mode, beside WeasyPrint on
// the same bytes: `htcli print-pdf FILE OUT.pdf --dpi 203 --bitmap` (the application's
// picture mode at a label printer's resolution, for printers that take pictures) as a
// whole process, start-up, fonts, parsing, paging, drawing and writing the PDF included,
// against `weasyprint FILE OUT.pdf`, the two run in turn (ours, theirs, ours ...).
// "vs_weasyprint" is the median over the rounds of our CPU time (user and system) over
// WeasyPrint's, "vs_weasyprint_wall" that of the wall times (below 1: we are faster).
// WeasyPrint writes vector pages; it has no picture mode.
//
// The labels are the example template (examples/templates/label-58x40.xml: an EAN-13
// barcode, the name, the article, the colour and the size) filled with the example
// fields by `htcli label-html --page`, its barcode already written as inline SVG, so both
// read the same HTML; 100 and 1,000 of them, one a page.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "process_timing.h"

namespace {

// The file of Count labels; empty when the template cannot be filled.
std::string LabelsFile(int Count) {
  const std::string one = htbench::RunFolder() + "/label.html";
  const std::string fill = "'" + std::string(HT_BENCH_HTCLI) + "' label-html '" +
                           HT_BENCH_EXAMPLES + "/templates/label-58x40.xml' '" +
                           HT_BENCH_EXAMPLES + "/label-fields.json' --page > '" + one + "'";
  if (std::system(fill.c_str()) != 0) return {};
  std::stringstream in;
  in << std::ifstream(one, std::ios::binary).rdbuf();
  // The style block, then the label: every label on a page of its own.
  const std::string html = in.str();
  const size_t style = html.find("</style>");
  if (style == std::string::npos) return {};
  std::string out = html.substr(0, style) + " .label {break-after: page}</style>";
  std::string label = html.substr(style + 8);
  const size_t id = label.find("id=\"main\"");
  if (id != std::string::npos) label.replace(id, 9, "class=\"label\"");
  for (int i = 0; i < Count; ++i) out += label;
  const std::string p = htbench::RunFolder() + "/labels-" + std::to_string(Count) + ".html";
  std::ofstream(p, std::ios::binary) << out;
  return p;
}

void BM_LabelsPrintProcess(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string file = LabelsFile(count);
  if (file.empty()) {
    state.SkipWithError("htcli label-html failed");
    return;
  }
  const std::string ours = "QT_QPA_PLATFORM=offscreen '" + std::string(HT_BENCH_HTCLI) +
                           "' print-pdf '" + file + "' '" + htbench::RunFolder() +
                           "/ours.pdf' --dpi 203 --bitmap";
  const std::string theirs =
      "weasyprint '" + file + "' '" + htbench::RunFolder() + "/theirs.pdf'";
  htbench::CompareProcessesInTurn(state, ours, theirs, "vs_weasyprint",
                                  "htcli print-pdf failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_LabelsPrintProcess)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
