// Decoding a 100-frame animated GIF (320 x 240, 256 colours, local tables) with our
// loader beside giflib's DGifSlurp on the same bytes.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>
#include <string>

#include "canvas/gif/gif_image.h"

namespace {

// Builds one animation in memory, encodes it with this library, and times both decoders on those
// bytes. The encoded file is made on first use from a fixed random seed and then shared, so both
// sides read the same input. Our loader takes the whole string, while giflib pulls it piece by
// piece through ReadMem and a Reader cursor.
const std::string& Animation() {
  static const std::string bytes = [] {
    ht::THtGifImage img;
    std::mt19937 rng(1);
    for (int f = 0; f < 100; ++f) {
      ht::THtGIFFrame* frame = img.AddFrame();
      for (int i = 0; i < 256; ++i) frame->ColorTable().Add(uint32_t(rng() & 0xFFFFFF));
      frame->SetBounds(0, 0, 320, 240);
      // Smooth areas with some noise, like a photo-ish animation.
      auto& d = frame->Data();
      // The index peaks at 39 + 39 + 99 + 6 = 183, so it never wraps past 255; adding f shifts the
      // pattern by one colour per frame.
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          d[size_t(y) * 320 + size_t(x)] =
              uint8_t((x / 8 + y / 6 + f) + (rng() % 16 == 0 ? rng() % 7 : 0));
      frame->SetDelay(4);
    }
    return img.SaveToBytes();
  }();
  return bytes;
}

void BM_Ours(benchmark::State& state) {
  const std::string& bytes = Animation();
  for (auto _ : state) {
    // Created and destroyed inside the loop, so freeing the frames is timed here as DGifCloseFile
    // is for giflib.
    ht::THtGifImage img;
    img.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(img.Frame(99).Data().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

struct Reader {
  const std::string* Bytes;
  size_t Pos = 0;
};

// Copies at most what is left: with 10 bytes remaining and n of 256 it returns 10, and after that
// 0, which tells giflib the input has ended.
int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t k = std::min<size_t>(size_t(n), r->Bytes->size() - r->Pos);
  std::memcpy(buf, r->Bytes->data() + r->Pos, k);
  r->Pos += k;
  return int(k);
}

void BM_Giflib(benchmark::State& state) {
  const std::string& bytes = Animation();
  for (auto _ : state) {
    Reader r{&bytes};
    int err = 0;
    GifFileType* gif = DGifOpen(&r, ReadMem, &err);
    if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(gif->SavedImages[99].RasterBits);
    DGifCloseFile(gif, &err);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib)->Unit(benchmark::kMillisecond);
