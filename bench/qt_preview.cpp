// The print preview over a 100-page report (a table of goods with a heading and
// a page total on every page), paged on the Qt recording canvas and printed once
// into a PDF file through the Qt printer for the peers:
// - BM_PreviewThumbnails: the 100 page thumbnails, 150 pixels on the longer
//   side, each encoded as PNG as the peer writes them; "vs_pdftoppm" is our time
//   per run over `pdftoppm -scale-to 150 -png`'s on the printed PDF (below 1: we
//   are faster).
// - BM_PreviewSearch: one search pass (RunSearch through SearchText: the hit
//   list, the search panel's HTML, the dimmed pages); "vs_pdftotext" is our time
//   over `pdftotext FILE - | grep -ci WORD`'s (words of one run each) on the same pages.
// The peers run as processes: each one's start-up (the same program asked for
// its version) is taken off its time, so both sides count the work alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "controls/panel/panel.h"
#include "controls/preview/preview_controller.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "process_timing.h"

namespace {

using namespace ht;

class TBenchPreviewController : public THtPreviewController {
 public:
  using THtPreviewController::THtPreviewController;
  void PageSetup() override {}
  void SaveAs(StringView) override {}
  void OpenBrowser() override {}
  void ShowSearch() override {}
  void ShowThumbnails() override {}
};

struct TReport {
  std::unique_ptr<QApplication> App;
  std::unique_ptr<THtPanel> Preview, Thumbs, Search;
  std::unique_ptr<TBenchPreviewController> Ctl;
  std::string Pdf;
  bool Ok = false;

  TReport() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App = std::make_unique<QApplication>(argc, argv);
    InstallQtCanvas();
    THtEngineConfig& config = MainEngineConfig();
    InstallQtLayoutBinding(config);
    String html =
        u"<html><head><style>@page {size: A4; margin: 15mm} body {margin: 0; font-family: "
        u"Arial; font-size: 12px} td {border-bottom: 1px solid #ccc; padding: 2px 4px}"
        u"</style></head><body>";
    for (int p = 0; p < 100; ++p) {
      html += p ? String(u"<div style=\"page-break-before: always\">") : String(u"<div>");
      html += u"<h2>Supply report, sheet " + IntToStr(p + 1) + u"</h2><table>";
      for (int r = 0; r < 30; ++r)
        html += u"<tr><td>" + IntToStr(p * 30 + r + 1) + u"</td><td>Cotton shirt size " +
                IntToStr(40 + r % 10) + u"</td><td>box " + IntToStr(p) + u"</td><td>" +
                IntToStr(1299 + r) + u".00</td></tr>";
      html += u"</table><p>Page total " + IntToStr(38970 + p) + u"</p></div>";
    }
    auto doc = std::make_unique<THtDocument>(&MetaCanvasFMXClass(), false, &config);
    doc->Parse(html + u"</body></html>");
    doc->GeneratePagesForPrint(0, 0, false, 0);
    Preview = std::make_unique<THtPanel>(nullptr, &config);
    Thumbs = std::make_unique<THtPanel>(nullptr, &config);
    Search = std::make_unique<THtPanel>(nullptr, &config);
    Ctl = std::make_unique<TBenchPreviewController>(Preview.get(), Thumbs.get(), Search.get());
    Ctl->SetPrintDoc(std::move(doc));
    if (htbench::RunFolder().empty()) return;
    Pdf = htbench::RunFolder() + "/report.pdf";
    Printer().SetOutputFile(Utf8ToString(Pdf));
    Printer().SetPageSizeMM(210, 297);
    Ok = Ctl->PrintDoc()->Surface().PageCount() == 100 && Ctl->PrintPages(nullptr);
  }
};

TReport& Report() {
  static TReport r;
  return r;
}

// Mean seconds of 3 runs of a command after one warm-up run; negative when it fails.
double MeanSeconds(const std::string& Command) {
  if (htbench::RunSeconds(Command) < 0) return -1;
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double s = htbench::RunSeconds(Command);
    if (s < 0) return -1;
    sum += s;
  }
  return sum / 3;
}

// The peer's seconds per run less its start-up (the program Program alone, asked
// for its version); 0 when either fails.
double PeerSeconds(const std::string& Program, const std::string& Command) {
  const double run = MeanSeconds(Command), start = MeanSeconds(Program + " -v");
  return run > 0 && start >= 0 ? std::max(run - start, 1e-6) : 0;
}

void BM_PreviewThumbnails(benchmark::State& state) {
  TReport& r = Report();
  if (!r.Ok) {
    state.SkipWithError("the report could not be printed");
    return;
  }
  r.Ctl->SetSearchText(u"");
  int64_t runs = 0;
  const auto t = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int32_t i = 0; i < 100; ++i) {
      QByteArray png;
      QBuffer out(&png);
      out.open(QIODevice::WriteOnly);
      const std::unique_ptr<THtBitmap> thumb = r.Ctl->PageThumbnail(i, 150);
      if (thumb) static_cast<THtBitmapFMX&>(*thumb).Bitmap.save(&out, "PNG");
      benchmark::DoNotOptimize(png.size());
    }
    ++runs;
  }
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count() / double(runs);
  const double theirs = PeerSeconds("pdftoppm", "pdftoppm -scale-to 150 -png '" + r.Pdf + "' '" +
                                                    htbench::RunFolder() + "/thumb'");
  if (runs > 0 && theirs > 0) state.counters["vs_pdftoppm"] = ours / theirs;
}
BENCHMARK(BM_PreviewThumbnails)->Unit(benchmark::kMillisecond);

void BM_PreviewSearch(benchmark::State& state) {
  TReport& r = Report();
  if (!r.Ok) {
    state.SkipWithError("the report could not be printed");
    return;
  }
  int64_t runs = 0;
  const auto t = std::chrono::steady_clock::now();
  for (auto _ : state) {
    r.Ctl->SetSearchText(runs % 2 ? u"total" : u"Shirt");
    ++runs;
  }
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count() / double(runs);
  const double theirs = PeerSeconds("pdftotext", "pdftotext '" + r.Pdf + "' - | grep -ci shirt");
  if (runs > 0 && theirs > 0) state.counters["vs_pdftotext"] = ours / theirs;
}
BENCHMARK(BM_PreviewSearch)->Unit(benchmark::kMillisecond);

}  // namespace
