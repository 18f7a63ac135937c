// Flate with a PNG predictor through the stream filters, beside zlib's uncompress
// of the same data alone (goal: at least 0.9x of zlib's speed).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <zlib.h>

#include "pdf/syntax/pdf_filters.h"

namespace {

// A generated RGB picture is filtered and deflated once, then both benchmarks decode that same
// zlib stream. Ours inflates it and undoes the row filter, while the peer only inflates. Both
// rates are based on the inflated size including the filter bytes, so they share one scale.
constexpr int kColumns = 1000, kColors = 3;

// 600 rows of a smooth picture, PNG Up-filtered and deflated.
const std::string& Compressed(size_t* rawSize) {
  static std::string z;
  static size_t raw = 0;
  // An empty string marks the first call; later calls reuse the stored data and size.
  if (z.empty()) {
    std::mt19937 rng(1);
    const int rowLen = kColumns * kColors;
    std::string rows;
    std::string prev(rowLen, '\0');
    for (int r = 0; r < 600; ++r) {
      std::string row(rowLen, '\0');
      for (int i = 0; i < rowLen; ++i) row[i] = char((i / 7 + r / 3 + (rng() % 3)) & 0xFF);
      // Each row starts with its filter type, 2 for Up, so the raw size is 600 * 3001 = 1,800,600
      // bytes.
      rows += char(2);
      // Differences wrap modulo 256: 3 after 5 is stored as 254. The first row is compared with
      // zeros.
      for (int i = 0; i < rowLen; ++i) rows += char(row[i] - prev[i]);
      prev = row;
    }
    raw = rows.size();
    // n goes in as the buffer's capacity and comes back as the compressed length, to which z is
    // then cut.
    uLongf n = compressBound(uLong(rows.size()));
    z.resize(n);
    compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 6);
    z.resize(n);
  }
  *rawSize = raw;
  return z;
}

void BM_FlatePredictor(benchmark::State& state) {
  size_t raw = 0;
  const std::string& z = Compressed(&raw);
  for (auto _ : state) {
    std::string out = ht::PDFPredictorDecode(ht::PDFDecodeFlate(z, int64_t(1) << 30), 12, kColors, kColumns, 8,
                                             int64_t(1) << 30);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw));
}
BENCHMARK(BM_FlatePredictor);

void BM_ZlibUncompress(benchmark::State& state) {
  size_t raw = 0;
  const std::string& z = Compressed(&raw);
  std::string out(raw, '\0');
  for (auto _ : state) {
    // Reset on every pass, because uncompress overwrites n with the number of bytes produced.
    uLongf n = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()), uLong(z.size()));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw));
}
BENCHMARK(BM_ZlibUncompress);

}  // namespace
