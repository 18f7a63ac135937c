// Reducing a 1-megapixel photo-like picture to 256 colours (octree, Floyd-Steinberg)
// beside Pillow's quantize (FASTOCTREE, Floyd-Steinberg) on the same pixels; Pillow's
// time is measured once by /usr/bin/python3 and reported as the counter pillow_ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "canvas/gif/gif_quantize.h"

namespace {

// Computes a smooth synthetic picture, then times ReduceColors on it and sets Pillow's figure
// beside the result. Both sides start from Photo(), which is built once; Pillow gets it through a
// temporary PPM file that is removed after the run.
constexpr int kW = 1000, kH = 1000;

const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> p(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Rows are packed without padding, three bytes a pixel in blue, green, red order: pixel x
        // = 2, y = 1 starts at byte 3006. Each wave spans 0 to 254, so the casts cannot overflow.
        uint8_t* d = p.data() + (size_t(y) * kW + size_t(x)) * 3;
        const double u = x / double(kW), v = y / double(kH);
        d[2] = uint8_t(127 + 127 * std::sin(6 * u + 3 * v * v));         // red
        d[1] = uint8_t(127 + 127 * std::sin(9 * v + std::cos(7 * u)));   // green
        d[0] = uint8_t(127 + 127 * std::cos(5 * (u - v) + 11 * u * v));  // blue
      }
    return p;
  }();
  return px;
}

double PillowMilliseconds() {
  const std::string ppm = "/tmp/ht_bench_gif_quantize_" + std::to_string(getpid()) + ".ppm";
  {
    // The inner scope closes the stream, so the file is flushed before Python opens it.
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << kW << " " << kH << "\n255\n";
    const auto& p = Photo();
    // PPM stores red first, hence the reversed order within each pixel.
    for (size_t i = 0; i < p.size(); i += 3) f << char(p[i + 2]) << char(p[i + 1]) << char(p[i]);
  }
  const std::string cmd =
      "/usr/bin/python3 -c \"import timeit; from PIL import Image; im=Image.open('" + ppm +
      "'); im.load(); print(min(timeit.repeat(lambda: im.quantize(256, method=Image.Quantize."
      "FASTOCTREE, dither=Image.Dither.FLOYDSTEINBERG), number=1, repeat=5))*1000)\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  double ms = 0;
  if (p) {
    // A failed start or unreadable output leaves 0, so a counter of 0 means no measurement.
    if (std::fscanf(p, "%lf", &ms) != 1) ms = 0;
    pclose(p);
  }
  std::remove(ppm.c_str());
  return ms;
}

void BM_ReduceColors(benchmark::State& state) {
  // Runs once, before the loop, even when the benchmark is entered repeatedly; it also builds
  // Photo() outside the timing.
  static const double pillow = PillowMilliseconds();
  for (auto _ : state) {
    ht::TGifBitmap src;
    src.SetWidth(kW);
    src.SetHeight(kH);
    // Copies 3,000,000 bytes on every pass, inside the timed loop.
    src.Data() = Photo();
    auto r = ht::ReduceColors(src, ht::TColorReduction::rmQuantize,
                              ht::TDitherMode::dmFloydSteinberg, 8, nullptr);
    benchmark::DoNotOptimize(r->Data().data());
  }
  state.counters["pillow_ms"] = pillow;
}

}  // namespace

BENCHMARK(BM_ReduceColors)->Unit(benchmark::kMillisecond);
