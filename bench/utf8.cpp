// UTF-8 <-> UTF-16 conversion throughput on mixed Latin / Cyrillic text.
#include <benchmark/benchmark.h>

#include <random>
#include <string_view>
#include <vector>

#include "core/base/string.h"
#include "core/encoding/codepage.h"

namespace {

// Appends whole lines until the text holds at least bytes, so the result can run over by less than
// one line but never ends inside a multi-byte character. Throughput is therefore counted from the
// real size, not from the size asked for.
std::string SampleUtf8(size_t bytes) {
  const std::string line =
      "<label name=\"\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0\" "
      "barcode=\"2040705316240\"/>\n";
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

// Goods texts as the tree readers meet them: Russian words with some Latin ones,
// digits and punctuation, in one piece or cut (at character boundaries) into values
// of 4 to 60 bytes, each decoded on its own.
std::string GoodsText(size_t bytes) {
  const char* const words[] = {
      "\xD1\x84\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0",
      "\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD1\x8C\xD0\xB5",
      "\xD1\x85\xD0\xBB\xD0\xBE\xD0\xBF\xD0\xBE\xD0\xBA",
      "\xD0\xBA\xD1\x80\xD0\xBE\xD1\x81\xD1\x81\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB8",
      "premium",
      "cotton",
      "42",
      "\xD0\xBC\xD0\xB8\xD0\xB4\xD0\xB8,"};
  // The fixed seed gives the same text on each call, so the roads are compared on identical input.
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < bytes) {
    s += words[rng() % std::size(words)];
    s += ' ';
  }
  return s;
}

// The views point into Text's own buffer, so Text must outlive them and stay unchanged. Empty text
// gives an empty list.
std::vector<std::string_view> GoodsValues(const std::string& Text) {
  std::mt19937 rng(11);
  std::vector<std::string_view> values;
  for (size_t at = 0; at < Text.size();) {
    // The length is 4 + 0..56, capped by what is left, so the last value may be shorter than 4.
    // The loop below then moves a cut off continuation bytes (10xxxxxx): a cut between D0 and BA
    // sees BA & C0 == 80 and takes one byte more.
    size_t n = std::min(Text.size() - at, size_t(4 + rng() % 57));
    while (at + n < Text.size() && (uint8_t(Text[at + n]) & 0xC0) == 0x80) ++n;
    values.emplace_back(Text.data() + at, n);
    at += n;
  }
  return values;
}

// Arguments: the road (0 scalar, 1 SSSE3, 2 AVX2), and 0 for the whole text, 1 for
// the values.
void BM_Utf8DecodeRoad(benchmark::State& state) {
  const auto road = ht::TUtf8Road(state.range(0));
  const std::string text = GoodsText(1 << 20);
  const std::vector<std::string_view> values =
      state.range(1) ? GoodsValues(text) : std::vector<std::string_view>{text};
  // One unit per input byte is always enough: UTF-8 sequences of 1, 2 or 3 bytes give one UTF-16
  // unit and 4 bytes give two. Each value is decoded to the start of the same buffer.
  std::vector<ht::Char> out(text.size());
  bool valid = true;
  for (auto _ : state) {
    for (std::string_view v : values)
      benchmark::DoNotOptimize(ht::DecodeUtf8ToBy(road, v, out.data(), valid));
    // Nothing reads out, so this makes the compiler treat the decoded units as used.
    benchmark::ClobberMemory();
  }
  if (ht::Utf8BestRoad() < road) state.SkipWithError("the processor lacks this road");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8DecodeRoad)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_StringToUtf8(benchmark::State& state) {
  const ht::String in = ht::Utf8ToString(SampleUtf8(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(ht::StringToUtf8(in));
  // The rate counts UTF-16 input at two bytes a unit, so an ASCII character weighs twice what it
  // does in BM_Utf8ToString.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * 2));
}
BENCHMARK(BM_StringToUtf8);

void BM_Decode1251(benchmark::State& state) {
  // The code page text is prepared outside the loop. Its Cyrillic letters take one byte each
  // instead of two, so the input is shorter than the UTF-8 sample.
  const std::string in = ht::EncodeCodePage(ht::Utf8ToString(SampleUtf8(1 << 20)), 1251);
  for (auto _ : state) benchmark::DoNotOptimize(ht::DecodeCodePage(in, 1251));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Decode1251);

}  // namespace
