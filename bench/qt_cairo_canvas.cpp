// The Cairo canvas beside the Qt canvas on the same input: painting the 1920 x 1080 view of the
// page of 10,000 elements (each canvas lays the page out with its own fonts and paints into its
// own 1920 x 1080 image), and measuring 10,000 words in a fresh font (no width cache answers).
// The goal is the Cairo canvas at most 1.2x the Qt canvas's time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "card_page.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

// A laid-out page and the painting of its view on one canvas.
template <class TCanvas>
struct TPaintScene {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  std::unique_ptr<THtDocument> Doc;
  std::unique_ptr<THtBitmap> Bmp;
  TCanvas Canvas;
  explicit TPaintScene(const THtCanvasClass& Class) {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&Class, false, &Config);
    Doc->Parse(htbench::CardPage(false));
    Doc->CalcSize(1920, 1080);
    Bmp = Class.CreateBitmap(1920, 1080, false);
    Canvas.FontCollection = Doc->FontCollection();
  }
  void Paint() {
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 1920, 1080}, nullptr);
    sc.Bitmap = Bmp.get();
    Canvas.BeginScene(sc);
    Doc->RawPaint(Canvas, sc);
    Canvas.EndScene();
  }
};

void BM_PaintViewQt(benchmark::State& state) {
  htbench::StartQtApp();
  static auto* s = new TPaintScene<THtCanvasFMX>(CanvasFMXClass());
  for (auto _ : state) s->Paint();
  state.counters["document_height"] = s->Doc->DocumentHeight;
}
BENCHMARK(BM_PaintViewQt)->Unit(benchmark::kMillisecond);

void BM_PaintViewCairo(benchmark::State& state) {
  static auto* s = new TPaintScene<THtCanvasCairo>(CairoCanvasClass());
  for (auto _ : state) s->Paint();
  state.counters["document_height"] = s->Doc->DocumentHeight;
}
BENCHMARK(BM_PaintViewCairo)->Unit(benchmark::kMillisecond);

const std::vector<String>& Words() {
  static const std::vector<String> words = [] {
    std::vector<String> w;
    const char16_t* base[] = {u"Wildberries", u"Ozon",   u"label", u"4607001234567", u"box",
                              u"pallet",      u"Moscow", u"SKU",   u"quantity",      u"12 pcs"};
    for (int i = 0; i < 10000; ++i)
      w.push_back(String(base[i % 10]) + u" " + String(1, u'A' + i % 26) +
                  String(1, u'a' + (i / 26) % 26));
    return w;
  }();
  return words;
}

// 10,000 words, each measured once in a font made for the round.
void MeasureWords(benchmark::State& state, const THtCanvasClass& Class) {
  const auto& words = Words();
  auto fonts = Class.CreateFontCollection();
  for (auto _ : state) {
    state.PauseTiming();
    auto font = Class.CreateFont(fonts.get(), u"Liberation Sans", 14, {});
    state.ResumeTiming();
    float sum = 0;
    for (const String& w : words) sum += Class.MeasureString(w, font.get(), {}, 1, 1, -1);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["words"] = double(words.size());
}

void BM_MeasureWordsQt(benchmark::State& state) {
  htbench::StartQtApp();
  MeasureWords(state, CanvasFMXClass());
}
BENCHMARK(BM_MeasureWordsQt)->Unit(benchmark::kMillisecond);

void BM_MeasureWordsCairo(benchmark::State& state) {
  MeasureWords(state, CairoCanvasClass());
}
BENCHMARK(BM_MeasureWordsCairo)->Unit(benchmark::kMillisecond);

}  // namespace
