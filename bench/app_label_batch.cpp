// 1,000 goods labels (58 x 40 mm: a Cyrillic name, an EAN-13 barcode and a QR
// code) printed the way the button "Печать" prints them, in one process: the
// label template rendered with print sizes behind its @page style block, the
// label's paper, layout and paging on the Qt print canvas, and the page printed
// as a 203-dpi picture into a PDF file (one file a label, as one job a label).
// - BM_LabelBatch: ours; "ms_per_label" is the time of one label.
// - BM_LabelBatchWeasyPrint: WeasyPrint's Python API in one process writing the
//   same 1,000 HTML texts (the templates' output, inline SVG included) to PDF
//   files, timed inside that process (its start-up and imports not counted);
//   "vs_ours" is its time per label over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/labels/label_print.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "process_timing.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

constexpr int kLabels = 1000;

const char16_t* const kTemplate =
    u"<div id=\"main\" printwidth=\"58\" printheight=\"40\"><p style=\"font-size:9pt\">{{name}}"
    u"</p><barcode type=\"CodeEAN13\" code=\"{{barcode}}\" height=\"40\" width=\"110\"/> "
    u"<qrcode code=\"https://www.ozon.ru/product/{{vendorcode}}\" width=\"45\"/></div>";

std::string Ean13(int I) {
  std::string d = "460" + std::to_string(100000000 + I);
  int sum = 0;
  for (size_t k = 0; k < 12; ++k) sum += (d[k] - '0') * (k % 2 ? 3 : 1);
  return d + char('0' + (10 - sum % 10) % 10);
}

app::TLabelFields Fields(int I) {
  app::TLabelFields f;
  f.Name = u"Футболка хлопковая, артикул " + Utf8ToString(std::to_string(100000 + I));
  f.Barcode = Utf8ToString(Ean13(I));
  f.VendorCode = Utf8ToString(std::to_string(100000 + I));
  f.Width = 58;
  f.Height = 40;
  f.Selected = true;
  return f;
}

struct TSetup {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  TSetup() {
    htbench::StartQtApp();
    InstallQtCanvas();
    InstallQtLayoutBinding(Config);
    Config.Start();
    Printer().SetResolution(203);
  }
};
TSetup& Setup() {
  static TSetup s;
  return s;
}

// Prints label I; whether it fitted.
bool PrintOne(int I, const std::string& Pdf) {
  const String html = app::LabelPrintHtml(kTemplate, Fields(I));
  Printer().SetOutputFile(Utf8ToString(Pdf));
  app::SelectLabelPaper(58, 40);
  const std::unique_ptr<THtDocument> d = app::PagedPrintDocument(html, &Setup().Config);
  if (!app::FitsOnePage(*d)) return false;
  Printer().SetCopies(1);
  return d->Print(nullptr, true);
}

double gOursPerLabel = 0;

void BM_LabelBatch(benchmark::State& state) {
  Setup();
  const std::string dir = htbench::RunFolder() + "/ours";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kLabels; ++i)
      if (!PrintOne(i, dir + "/" + std::to_string(i % 10) + ".pdf")) {
        state.SkipWithError("a label did not fit");
        return;
      }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    gOursPerLabel = s / kLabels;
  }
  state.counters["ms_per_label"] = gOursPerLabel * 1000;
}
BENCHMARK(BM_LabelBatch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LabelBatchWeasyPrint(benchmark::State& state) {
  const std::string dir = htbench::RunFolder() + "/weasy";
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kLabels; ++i)
    std::ofstream(dir + "/" + std::to_string(i) + ".html", std::ios::binary)
        << StringToUtf8(app::LabelPrintHtml(kTemplate, Fields(i)));
  const std::string script = dir + "/run.py";
  std::ofstream(script) << "import sys, time\nfrom weasyprint import HTML\n"
                           "d = sys.argv[1]\n"
                           "texts = [open(f'{d}/{i}.html', encoding='utf-8').read() for i in "
                           "range("
                        << kLabels
                        << ")]\n"
                           "t0 = time.perf_counter()\n"
                           "for i, t in enumerate(texts):\n"
                           "    HTML(string=t).write_pdf(f'{d}/{i % 10}.pdf')\n"
                           "print(time.perf_counter() - t0)\n";
  for (auto _ : state) {
    FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + dir + "' 2>/dev/null").c_str(), "r");
    char buf[64] = {};
    const bool ok = p && std::fgets(buf, sizeof buf, p);
    if (p) pclose(p);
    if (!ok) {
      state.SkipWithError("weasyprint is not installed");
      return;
    }
    const double s = std::atof(buf);
    state.SetIterationTime(s);
    state.counters["ms_per_label"] = s * 1000 / kLabels;
    if (gOursPerLabel > 0) state.counters["vs_ours"] = s / kLabels / gOursPerLabel;
  }
}
BENCHMARK(BM_LabelBatchWeasyPrint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
