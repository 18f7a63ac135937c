// The float map under a laid-out column of text: a block with left and right
// floats stacked down its height, asked for the width of every 16-px line
// (AvailableWidth) and for the place of boxes of several widths (FindSpace),
// as the layout engine asks while it places lines and blocks. Reports queries
// per second.
#include <benchmark/benchmark.h>

#include "css/css_engine.h"
#include "css/float_map.h"
#include "css/styled_node.h"

namespace {

struct TColumn {
  ht::TStyledHTMLNode Owner;
  ht::TBlockFloats* Map;
  explicit TColumn(int Floats) {
    Owner.InnerWidth = 800;
    Map = &Owner.GetFloatMap();
    Map->Clear();
    // Floats of varying widths and heights down both sides, some side by side.
    float yl = 0, yr = 0;
    for (int i = 0; i < Floats; ++i) {
      const float w = float(60 + (i * 37) % 200), h = float(40 + (i * 53) % 160);
      if (i % 2) {
        Map->Left.AddArea(yl, yl + h, w + (i % 3 == 0 ? 120.0f : 0.0f), nullptr);
        yl += h * ((i % 5) ? 1.0f : 0.5f);
      } else {
        Map->Right.AddArea(yr, yr + h, w, nullptr);
        yr += h;
      }
    }
  }
};

void BM_AvailableWidth(benchmark::State& state) {
  TColumn c(int(state.range(0)));
  const float bottom = std::max(c.Map->Left.ClearTop(), c.Map->Right.ClearTop());
  int64_t n = 0;
  for (auto _ : state) {
    float lw, rw, sum = 0;
    for (float y = 0; y < bottom; y += 16) sum += c.Map->AvailableWidth(y, 16, lw, rw);
    benchmark::DoNotOptimize(sum);
    n += int64_t(bottom / 16) + 1;
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_AvailableWidth)->Arg(8)->Arg(64)->Arg(512);

void BM_FindSpace(benchmark::State& state) {
  TColumn c(int(state.range(0)));
  const float bottom = std::max(c.Map->Left.ClearTop(), c.Map->Right.ClearTop());
  int64_t n = 0;
  for (auto _ : state) {
    float lw, rw, sum = 0;
    for (float y = 0; y < bottom; y += 97)
      for (float w : {50.0f, 300.0f, 600.0f}) {
        sum += c.Map->FindSpace(w, y, 30, nullptr, lw, rw, false, false);
        ++n;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_FindSpace)->Arg(8)->Arg(64)->Arg(512);

}  // namespace
