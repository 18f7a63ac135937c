// Decoding a 12-megapixel JPEG and PNG: the image converter's codecs beside Qt's
// QImageReader on the same bytes (both in memory).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImageReader>

#include "canvas/image_codecs.h"

namespace {

using namespace ht;

// Compares two decoders on one generated picture. The picture is drawn once and encoded once per
// format, on first use and before the timed loop, and both decoders then read those same bytes
// from memory. Throughput counts compressed bytes, so compare rates within a format, not between
// JPEG and PNG.
constexpr int kW = 4000, kH = 3000;

// A smooth picture with some detail, so that both codecs have real work.
THtBitmapData& Picture() {
  static THtBitmapData* b = [] {
    auto* p = new THtBitmapData(kW, kH, 32);
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = p->GetScanLine(y);
      for (int x = 0; x < kW; ++x) {
        row[4 * x] = uint8_t((x * 255) / kW);
        row[4 * x + 1] = uint8_t((y * 255) / kH);
        // Repeats every 64 pixels both ways with values from 0 to 252: x = 5, y = 3 gives 6 * 4 =
        // 24. The first two bytes are slow ramps from 0 to 254.
        row[4 * x + 2] = uint8_t(((x ^ y) & 0x3F) * 4);
        row[4 * x + 3] = 255;
      }
    }
    return p;
  }();
  return *b;
}

const TBytes& Encoded(bool Jpeg) {
  static TBytes jpg, png;
  TBytes& out = Jpeg ? jpg : png;
  // An empty buffer means this format has not been encoded yet; later calls return the stored
  // bytes.
  if (out.empty()) {
    if (Jpeg)
      EncodeJPEGBytes(Picture(), out, 90);
    else
      EncodePNGBytes(Picture(), out);
  }
  return out;
}

void Ours(benchmark::State& state, bool Jpeg) {
  const TBytes& b = Encoded(Jpeg);
  const std::string_view v(reinterpret_cast<const char*>(b.data()), b.size());
  for (auto _ : state) {
    // Declared inside the loop, so each decode starts without a bitmap and freeing the result is
    // timed too.
    std::unique_ptr<THtBitmapData> out;
    const bool ok = Jpeg ? DecodeJPEGBytes(v, out) : DecodePNGBytes(v, out);
    if (!ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

void Qt(benchmark::State& state, bool Jpeg) {
  // Zero lifts QImageReader's limit on the memory of one image, for the whole process. This
  // picture needs 4000 * 3000 * 4 = 48,000,000 bytes at 32 bits per pixel.
  QImageReader::setAllocationLimit(0);
  const TBytes& b = Encoded(Jpeg);
  const QByteArray data(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
  for (auto _ : state) {
    QBuffer buf;
    // The buffer shares data rather than copying it, and must get it before open, since QBuffer
    // refuses new data while open.
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, Jpeg ? "jpeg" : "png");
    QImage img = reader.read();
    if (img.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(img);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

void BM_OurJPEG(benchmark::State& s) {
  Ours(s, true);
}
void BM_QtJPEG(benchmark::State& s) {
  Qt(s, true);
}
void BM_OurPNG(benchmark::State& s) {
  Ours(s, false);
}
void BM_QtPNG(benchmark::State& s) {
  Qt(s, false);
}
BENCHMARK(BM_OurJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPNG)->Unit(benchmark::kMillisecond);

}  // namespace
