// UTF-8 <-> UTF-16 conversion throughput on mixed Latin / Cyrillic text.
#include <benchmark/benchmark.h>

#include "core/base/string.h"
#include "core/encoding/codepage.h"

namespace {

std::string SampleUtf8(size_t bytes) {
  const std::string line = "<label name=\"\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0\" barcode=\"2040705316240\"/>\n";
  std::string s;
  while (s.size() < bytes) s += line;
  return s;
}

void BM_Utf8ToString(benchmark::State& state) {
  const std::string in = SampleUtf8(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ht::Utf8ToString(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Utf8ToString);

void BM_StringToUtf8(benchmark::State& state) {
  const ht::String in = ht::Utf8ToString(SampleUtf8(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(ht::StringToUtf8(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * 2));
}
BENCHMARK(BM_StringToUtf8);

void BM_Decode1251(benchmark::State& state) {
  const std::string in = ht::EncodeCodePage(ht::Utf8ToString(SampleUtf8(1 << 20)), 1251);
  for (auto _ : state) benchmark::DoNotOptimize(ht::DecodeCodePage(in, 1251));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Decode1251);

}  // namespace
