// 100 goods labels (58 x 40 mm, Cyrillic name and price, an EAN-13 barcode and a
// QR code) printed from one HTML file to a PDF, beside WeasyPrint on the same
// bytes:
// - BM_LabelsPrintProcess: `htcli print-pdf FILE OUT.pdf --dpi 203 --bitmap` (the
//   application's picture mode at a label printer's resolution) as a whole
//   process, start-up, fonts, parsing, paging, drawing and writing the PDF
//   included, each run timed from outside; "vs_weasyprint" is our time per run
//   over `weasyprint FILE OUT.pdf`'s, taken the same way on the same file (below
//   1: we are faster). WeasyPrint writes vector pages; it has no picture mode.
// The file is the label template with its barcode and qrcode elements already
// written as inline SVG (what print-pdf does first), so both read the same HTML.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_timing.h"
#include "reports/document/report_elements.h"

namespace {

using namespace ht;

// The 100 labels as HTML with inline SVG, written once; its path.
const std::string& LabelsFile() {
  static const std::string path = [] {
    std::string html =
        "<html><head><meta charset=\"utf-8\"><style>@page {size: 58mm 40mm; margin: 2mm 3mm "
        "2mm 5mm} body {margin: 0; font-family: Arial} .label {break-after: page; height: "
        "34mm; overflow: hidden} .name {font-size: 11px} .price {font-size: 16px; font-weight: "
        "bold}</style></head><body>";
    for (int i = 0; i < 100; ++i) {
      const std::string n = std::to_string(100000 + i);
      html += "<div class=\"label\"><div class=\"name\">Футболка хлопковая, артикул " + n +
              "</div><div class=\"price\">" + std::to_string(1299 + i) +
              " руб.</div><barcode type=\"CodeEAN13\" code=\"590123412345\" height=\"40\" "
              "width=\"120\"></barcode> <qrcode code=\"https://www.ozon.ru/product/" +
              n + "\" width=\"50\"></qrcode></div>";
    }
    html += "</body></html>";
    const std::string p = htbench::RunFolder() + "/labels.html";
    std::ofstream(p, std::ios::binary) << StringToUtf8(ReportElementsToHtml(Utf8ToString(html)));
    return p;
  }();
  return path;
}

std::string OursCommand() {
  return "QT_QPA_PLATFORM=offscreen '" + std::string(HT_BENCH_HTCLI) + "' print-pdf '" +
         LabelsFile() + "' '" + htbench::RunFolder() + "/ours.pdf' --dpi 203 --bitmap";
}

std::string TheirsCommand() {
  return "weasyprint '" + LabelsFile() + "' '" + htbench::RunFolder() + "/theirs.pdf'";
}

void BM_LabelsPrintProcess(benchmark::State& state) {
  htbench::CompareProcesses(state, OursCommand(), TheirsCommand(), 3, "vs_weasyprint",
                            "htcli print-pdf failed");
}
BENCHMARK(BM_LabelsPrintProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
