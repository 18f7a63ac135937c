// Saving an animation of many one-pixel frames: the time per frame must not grow
// with the frame count (the reported complexity is O(N)).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "canvas/gif/gif_image.h"

namespace {

void BM_SaveOnePixelFrames(benchmark::State& state) {
  ht::THtGifImage img;
  img.GlobalColorTable().Add(0x000000);
  img.GlobalColorTable().Add(0xFFFFFF);
  for (int64_t i = 0; i < state.range(0); ++i) {
    ht::THtGIFFrame* f = img.AddFrame();
    f->SetBounds(0, 0, 1, 1);
    f->Data()[0] = uint8_t(i & 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(img.SaveToBytes());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveOnePixelFrames)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
