// Base64 and UTF-8 table conversion throughput against plain loops.
#include <benchmark/benchmark.h>

#include <random>

#include "core/encoding/base64.h"
#include "core/encoding/text_bytes.h"
#include "core/encoding/url.h"

namespace {

// The fixed seed gives the same bytes on each call, so the paired benchmarks work on equal input.
std::string RandomBytes(size_t n) {
  std::mt19937 rng(1);
  std::string b(n, '\0');
  for (auto& c : b) c = char(rng());
  return b;
}

// The straightforward decoder: look each character up, skip the rest.
ht::TBytes NaiveDecode(ht::StringView s) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  ht::TBytes out;
  uint32_t acc = 0;
  int have = 0;
  for (char16_t c : s) {
    if (c == u'=') break;
    // The range test comes before the narrowing: U+0141 cut to eight bits would pass for 'A'. The
    // position found in the alphabet is the 6-bit value itself.
    const size_t v = c < 128 ? alphabet.find(char(c)) : std::string::npos;
    // Line breaks are passed over without disturbing a group that is partly read.
    if (v == std::string::npos) continue;
    // Four characters fill 24 bits: "TWFu" gives 19, 22, 5 and 46, together 0x4D616E, stored as 4D
    // 61 6E. acc needs no reset, as older bits move above the 24 that are read.
    acc = (acc << 6) | uint32_t(v);
    if (++have == 4) {
      out.push_back(uint8_t(acc >> 16));
      out.push_back(uint8_t(acc >> 8));
      out.push_back(uint8_t(acc));
      have = 0;
    }
  }
  return out;
}

void BM_Base64Encode(benchmark::State& state) {
  const std::string in = RandomBytes(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ht::BytesToBase64NoWrap(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64EncodePlainLoop(benchmark::State& state) {
  const std::string in = RandomBytes(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ht::base64_detail::EncodeScalar(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Base64EncodePlainLoop);

void BM_Base64DecodeMime(benchmark::State& state) {
  const ht::String in = ht::BytesToBase64(RandomBytes(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(ht::Base64DecodetoBytes(in));
  // The rate counts characters of Base64 text, not decoded bytes, so compare it with the naive
  // decoder and not with the encoders.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Base64DecodeMime);

void BM_Base64DecodeNaive(benchmark::State& state) {
  const ht::String in = ht::BytesToBase64(RandomBytes(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(NaiveDecode(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Base64DecodeNaive);

ht::String MixedText() {
  ht::String line =
      u"<label name=\"\u0424\u0443\u0442\u0431\u043E\u043B\u043A\u0430\" "
      u"barcode=\"2040705316240\"/>\n";
  // Whole lines of 49 units are added until the size reaches 524,288, which takes 10,700 lines or
  // 524,300 units. Eight units a line are Cyrillic and need two bytes each in UTF-8, so a line
  // becomes 57 bytes.
  ht::String s;
  while (s.size() < (1 << 19)) s += line;
  return s;
}

void BM_StrToUTF8BytesTable(benchmark::State& state) {
  const ht::String in = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(ht::StrToUTF8Bytes(in));
  // Throughput is measured on the UTF-16 source, two bytes a unit, whatever the length of the
  // result.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * 2));
}
BENCHMARK(BM_StrToUTF8BytesTable);

void BM_StringToUtf8General(benchmark::State& state) {
  const ht::String in = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(ht::StringToUtf8(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * 2));
}
BENCHMARK(BM_StringToUtf8General);

void BM_HtEncodeUrl(benchmark::State& state) {
  const ht::String in = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(ht::HtEncodeUrl(in));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * 2));
}
BENCHMARK(BM_HtEncodeUrl);

}  // namespace
