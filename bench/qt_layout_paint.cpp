// Painting a laid-out page: the 1920 x 1080 view of a page of 10,000 elements
// (cards with borders, rounded corners, backgrounds, gradients, lists and text)
// drawn by the Qt canvas, at the top of the page and scrolled to its middle,
// and with a blurred shadow under every card. The goal is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "card_page.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

void App() {
  htbench::StartQtApp();
  InstallQtCanvas();
}

struct TPaintScene {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  std::unique_ptr<THtDocument> Doc;
  THtBitmapFMX Bmp{1920, 1080, false};
  THtCanvasFMX Canvas;
  explicit TPaintScene(bool Shadows) {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&CanvasFMXClass(), false, &Config);
    Doc->Parse(htbench::CardPage(Shadows));
    Doc->CalcSize(1920, 1080);
    Canvas.FontCollection = Doc->FontCollection();
  }
  void Paint(float OffsetY) {
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 1920, 1080}, nullptr);
    sc.Bitmap = &Bmp;
    Doc->FDocOffsetY = OffsetY;
    Canvas.BeginScene(sc);
    Doc->RawPaint(Canvas, sc);
    Canvas.EndScene();
  }
};

TPaintScene& Scene(bool Shadows) {
  App();
  static TPaintScene* plain = new TPaintScene(false);
  static TPaintScene* shadowed = new TPaintScene(true);
  return Shadows ? *shadowed : *plain;
}

void BM_PaintViewTop(benchmark::State& state) {
  TPaintScene& s = Scene(false);
  for (auto _ : state) s.Paint(0);
  state.counters["elements"] = 10000;
  state.counters["document_height"] = s.Doc->DocumentHeight;
}
BENCHMARK(BM_PaintViewTop)->Unit(benchmark::kMillisecond);

void BM_PaintViewMiddle(benchmark::State& state) {
  TPaintScene& s = Scene(false);
  const float middle = -float(s.Doc->DocumentHeight / 2);
  for (auto _ : state) s.Paint(middle);
}
BENCHMARK(BM_PaintViewMiddle)->Unit(benchmark::kMillisecond);

// The same view with a blurred box shadow under every card (the canvas blurs
// each shadow bitmap).
void BM_PaintViewTopShadows(benchmark::State& state) {
  TPaintScene& s = Scene(true);
  for (auto _ : state) s.Paint(0);
}
BENCHMARK(BM_PaintViewTopShadows)->Unit(benchmark::kMillisecond);

}  // namespace
