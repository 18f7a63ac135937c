// A real page (a goods card, a 58 x 40 mm label) rendered to PNG, beside
// wkhtmltoimage (Debian's wkhtmltopdf: QtWebKit) rendering the same file at the
// same size:
// - BM_DocPngInProcess: parse, lay out, paint on a white bitmap with the Qt
//   canvas and encode the PNG in memory, what `htcli doc-png` does inside its
//   process.
// - BM_DocPngProcess: `htcli doc-png FILE 500 OUT.png HEIGHT` as a whole
//   process (start-up, font set-up, reading and writing the files included),
//   each run timed from outside; "vs_wkhtmltoimage" is our time per run
//   over wkhtmltoimage's, taken the same way on the same file and size (below
//   1: we are faster). wkhtmltoimage has no in-process form, so the whole process is
//   the only like-for-like comparison. It is given --javascript-delay 0: by
//   default it idles 200 ms after loading for scripts, and ours runs none.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "process_timing.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

struct TBenchPage {
  const char* File;
  int Width, Height;
};

const TBenchPage kPages[] = {{"goods_card.html", 500, 360}, {"label_58x40.html", 500, 151}};

std::string PagePath(const TBenchPage& P) {
  return std::string(HT_BENCH_PAGE_DIR) + "/" + P.File;
}

void App() {
  htbench::StartQtApp();
  InstallQtCanvas();
}

// The page's PNG, made as doc-png makes it; its size in bytes.
size_t RenderPng(const std::string& Bytes, int W, int H) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(Bytes, encoding, codepage);
  THtDocument doc(&CanvasFMXClass(), false, &config);
  doc.Parse(std::move(text), encoding, codepage);
  doc.CalcSize(W, 600);
  doc.DefaultBackgroundColor = 0xFFFFFFFFu;
  THtBitmapFMX bmp(W, H, false);
  THtCanvasFMX c;
  c.FontCollection = doc.FontCollection();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, W, H}, nullptr);
  sc.Bitmap = &bmp;
  c.BeginScene(sc);
  c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(W), float(H));
  doc.RawPaint(c, sc);
  c.EndScene();
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  bmp.Bitmap.save(&out, "PNG");
  return size_t(png.size());
}

void BM_DocPngInProcess(benchmark::State& state) {
  App();
  const TBenchPage& p = kPages[state.range(0)];
  std::ifstream f(PagePath(p), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(f), {});
  if (bytes.empty()) state.SkipWithError("page not found");
  for (auto _ : state) benchmark::DoNotOptimize(RenderPng(bytes, p.Width, p.Height));
  state.SetLabel(p.File);
}
BENCHMARK(BM_DocPngInProcess)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

std::string OursCommand(const TBenchPage& P) {
  return "QT_QPA_PLATFORM=offscreen '" + std::string(HT_BENCH_HTCLI) + "' doc-png '" + PagePath(P) +
         "' " + std::to_string(P.Width) + " '" + htbench::RunFolder() + "/ours.png' " +
         std::to_string(P.Height);
}

std::string TheirsCommand(const TBenchPage& P) {
  return "QT_QPA_PLATFORM=offscreen wkhtmltoimage --quiet --javascript-delay 0 --width " +
         std::to_string(P.Width) + " --height " + std::to_string(P.Height) + " '" + PagePath(P) +
         "' '" + htbench::RunFolder() + "/theirs.png'";
}

void BM_DocPngProcess(benchmark::State& state) {
  const TBenchPage& p = kPages[state.range(0)];
  htbench::CompareProcesses(state, OursCommand(p), TheirsCommand(p), 5, "vs_wkhtmltoimage",
                            "htcli doc-png failed");
  state.SetLabel(p.File);
}
BENCHMARK(BM_DocPngProcess)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
