// The Qt canvas: text runs and filled paths drawn onto a 1000 x 1000 image, and
// MeasureString with and without the font's width cache.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/qt/qt_canvas.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

// Times the Qt canvas at drawing strings, filling paths and measuring text. Each benchmark starts
// the Qt application first and builds its words, fonts or shapes outside the timing. The two
// drawing benchmarks share a scene type that joins a bitmap to a canvas, and each round opens a
// scene, draws 10,000 items and closes it; the measuring ones call the canvas class directly and
// need no bitmap.
void App() {
  htbench::StartQtApp();
}

const std::vector<String>& Words() {
  static const std::vector<String> words = [] {
    std::vector<String> w;
    const char16_t* base[] = {u"Wildberries", u"Ozon",   u"label", u"4607001234567", u"box",
                              u"pallet",      u"Moscow", u"SKU",   u"quantity",      u"12 pcs"};
    // The word repeats every 10 entries and the letter every 26, so the texts repeat every 130:
    // entries 0 and 130 are both "Wildberries A".
    for (int i = 0; i < 1000; ++i)
      w.push_back(String(base[i % 10]) + u" " + String(1, u'A' + i % 26));
    return w;
  }();
  return words;
}

struct Scene {
  THtBitmapFMX bmp{1000, 1000, false};
  THtCanvasFMX canvas;
  std::unique_ptr<THtFontCollection> fonts = CanvasFMXClass().CreateFontCollection();
  // Directs the canvas at bmp for one round; the caller ends the round with canvas.EndScene().
  void Begin() {
    THtCanvasScene s;
    s.Init({0, 0, 1000, 1000}, nullptr);
    s.Bitmap = &bmp;
    canvas.BeginScene(s);
  }
};

void BM_DrawTextRuns(benchmark::State& state) {
  App();
  Scene sc;
  THtFont* f = sc.fonts->GetFont(u"Arial", 14, {});
  THtTextStyle ts;
  ts.Color = 0xFF000000;
  const auto& words = Words();
  for (auto _ : state) {
    sc.Begin();
    for (int i = 0; i < 10000; ++i) {
      // Ten columns 100 apart and 100 rows 10 apart make 1,000 cells, so 10,000 strings cover the
      // grid ten times. For i = 1234, x is 400 and y is 230. Boxes are 20 high, so neighbouring
      // rows overlap.
      const float x = float(i % 10) * 100, y = float((i / 10) % 100) * 10;
      sc.canvas.DrawString(words[size_t(i) % words.size()], {x, y, x + 100, y + 20}, f, ts, 1, -1);
    }
    sc.canvas.EndScene();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DrawTextRuns)->Unit(benchmark::kMillisecond);

void BM_FillPaths(benchmark::State& state) {
  App();
  Scene sc;
  // The fixed seed gives the same shapes on every run, which keeps timings comparable.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> pos(0, 990), size(2, 30);
  std::vector<std::unique_ptr<THtPath>> paths;
  for (int i = 0; i < 10000; ++i) {
    auto p = CanvasFMXClass().CreatePath(false);
    const float x = pos(rng), y = pos(rng), s = size(rng);
    if (i % 2)
      p->AddRoundRect(x, y, s, s, 3, 3);
    else
      p->AddEllipse(x, y, s, s);
    paths.push_back(std::move(p));
  }
  for (auto _ : state) {
    sc.Begin();
    // The multiplier is odd, so the low 24 bits differ for all 10,000 indexes and each path asks
    // for a brush of its own colour; the OR makes it opaque. Index 1 gives 0xFF3779B1.
    for (size_t i = 0; i < paths.size(); ++i)
      sc.canvas.FillPath(sc.canvas.GetBrush(0xFF000000u | uint32_t(i * 2654435761u)),
                         paths[i].get());
    sc.canvas.EndScene();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FillPaths)->Unit(benchmark::kMillisecond);

// Repeated words: the width cache answers after the first measurement of each.
void BM_MeasureCached(benchmark::State& state) {
  App();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  THtFont* f = fonts->GetFont(u"Arial", 14, {});
  const auto& words = Words();
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CanvasFMXClass().MeasureString(words[i++ % words.size()], f, {}, 1, 1, -1));
}
BENCHMARK(BM_MeasureCached);

// Every word measured by Qt: a fresh font each round, so the cache never answers.
void BM_MeasureUncached(benchmark::State& state) {
  App();
  const auto& words = Words();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  auto font = CanvasFMXClass().CreateFont(fonts.get(), u"Arial", 14, {});
  size_t i = 0;
  for (auto _ : state) {
    // True at i = 0 as well, so the font made above is replaced before it measures anything. The
    // pause keeps font creation out of the result.
    if (i % words.size() == 0) {
      state.PauseTiming();
      font = CanvasFMXClass().CreateFont(fonts.get(), u"Arial", 14, {});
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(
        CanvasFMXClass().MeasureString(words[i++ % words.size()], font.get(), {}, 1, 1, -1));
  }
}
BENCHMARK(BM_MeasureUncached);

}  // namespace
