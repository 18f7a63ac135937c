// Unpacking a 4,000 x 3,000 PackBits pixel map (a DirectBitsRect of three colour
// planes): our PICT reader decoding it to a pixel buffer (pictures off, so no PNG is
// made) beside ImageMagick's PICT reader called in process on the same bytes.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include <string>
#include <vector>

#include "office/images/pict_image.h"
#include "pict_writer.h"

namespace {

constexpr int kW = 4000, kH = 3000;

// Bands of flat colour with stretches of noise: runs and literals both.
const std::string& Picture() {
  static const std::string bytes = [] {
    std::vector<uint32_t> px(size_t(kW) * kH);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t& p = px[size_t(y) * kW + size_t(x)];
        if ((x / 250 + y / 200) % 3 == 0) {
          seed = seed * 1664525u + 1013904223u;
          p = seed >> 8;
        } else {
          p = uint32_t((x / 100) * 0x0A0B0C + (y / 100) * 0x030201) & 0xFFFFFF;
        }
      }
    picttest::TPictWriter w(0, 0, kH, kW);
    w.DirectBitsRect(kW, kH, px, 0, 0);
    w.End();
    return std::string(512, '\0') + w.Bytes;
  }();
  return bytes;
}

void BM_Ours(benchmark::State& state) {
  const std::string& file = Picture();
  const ht::TBytes bytes(file.begin() + 512, file.end());
  for (auto _ : state) {
    ht::TPictImage doc;
    doc.LoadImages = false;
    doc.LoadfromBytes(bytes);
    benchmark::DoNotOptimize(doc.AsHTML());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_ImageMagick(benchmark::State& state) {
  static const bool once = [] {
    MagickCoreGenesis(nullptr, MagickFalse);
    return true;
  }();
  (void)once;
  const std::string& file = Picture();
  ImageInfo* info = AcquireImageInfo();
  CopyMagickString(info->magick, "PICT", MaxTextExtent);
  ExceptionInfo* error = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* image = BlobToImage(info, file.data(), file.size(), error);
    if (!image) {
      state.SkipWithError("ImageMagick could not read the picture");
      break;
    }
    benchmark::DoNotOptimize(image->columns);
    DestroyImage(image);
  }
  DestroyExceptionInfo(error);
  DestroyImageInfo(info);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - 512));
}
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond);

}  // namespace
