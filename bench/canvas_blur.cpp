// Box blur of a 1000 x 1000 bitmap (radius 5 and 20), beside Pillow's BoxBlur on
// the same size: vs_pillow is Pillow's time per blur divided by ours (above 1: we
// are faster). Pillow's BoxBlur runs one box cycle per call; ours two, so Pillow
// is timed with two calls per blur.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/box_blur.h"

namespace {

double PeerSecondsPerBlur(int radius) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import time;from PIL import Image,ImageFilter;"
      "im=Image.effect_noise((1000,1000),64).convert('RGBA');n=10;t=time.perf_counter()\n"
      "for _ in range(n): im.filter(ImageFilter.BoxBlur(" +
      std::to_string(radius) + ")).filter(ImageFilter.BoxBlur(" + std::to_string(radius) +
      "))\nprint((time.perf_counter()-t)/n)\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  double v = 0;
  if (std::fscanf(p, "%lf", &v) != 1) v = 0;
  pclose(p);
  return v;
}

void BM_BoxBlur1000(benchmark::State& state) {
  const int radius = int(state.range(0));
  std::vector<uint8_t> px(1000 * 1000 * 4);
  uint32_t seed = 1;
  for (auto& b : px) b = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
  for (auto _ : state) {
    ht::BoxBlur(px.data(), 1000, 1000, 4000, {0, 0, 1000, 1000}, radius);
    benchmark::DoNotOptimize(px.data());
  }
  const double peer = PeerSecondsPerBlur(radius);
  if (peer > 0)
    state.counters["vs_pillow"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoxBlur1000)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
