// Number and date text throughput: FloatToStr, FormatFloat, Format and
// FormatDateTime against std::to_chars and snprintf on the same doubles.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/values/format.h"
#include "core/values/variant.h"

namespace {

// Times number, date and variant operations, with the standard library doing the same number work
// beside them. Sample draws 4,096 doubles from a fixed seed; Values builds the list once and hands
// it to the number benchmarks, so their results can be set side by side. Each of these walks the
// list with its own counter. Results go through DoNotOptimize so that the compiler cannot drop the
// work.
std::vector<double> Sample() {
  std::vector<double> v;
  uint64_t seed = 1;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits over 2^53 give a fraction from 0 up to but not including 1, held exactly by
    // a double.
    const double m = double(seed >> 11) / 9007199254740992.0;
    // Bits 3 to 6 pick a power of ten from -6 to 9 (0 gives 10^-6, 15 gives 10^9), so magnitudes
    // stay below 10^9; bit 0 sets the sign.
    v.push_back(m * std::pow(10.0, int((seed >> 3) % 16) - 6) * ((seed & 1) ? -1 : 1));
  }
  return v;
}

const std::vector<double>& Values() {
  static const std::vector<double> v = Sample();
  return v;
}

void BM_FloatToStr(benchmark::State& state) {
  const auto& fs = ht::FormatSettings::Invariant();
  size_t i = 0;
  // The mask wraps the index (4096 becomes 0) and works as a modulo only while the sample's size
  // is that power of two.
  for (auto _ : state) benchmark::DoNotOptimize(ht::FloatToStr(Values()[i++ & 4095], fs));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloat(benchmark::State& state) {
  const auto& fs = ht::FormatSettings::Invariant();
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ht::FormatFloat(u"#,##0.00", Values()[i++ & 4095], fs));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FormatFloat);

void BM_FormatPercentF(benchmark::State& state) {
  const auto& fs = ht::FormatSettings::Invariant();
  size_t i = 0;
  // Braced arguments are evaluated left to right, so the integer passed is i before its increment.
  for (auto _ : state)
    benchmark::DoNotOptimize(ht::Format(u"%d: %.2f", {int(i), Values()[i++ & 4095]}, fs));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FormatPercentF);

// Peers: the shortest round-trip form, and 15 significant digits, as UTF-8 bytes.
void BM_ToChars(benchmark::State& state) {
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    const auto r = std::to_chars(buf, buf + sizeof buf, Values()[i++ & 4095]);
    benchmark::DoNotOptimize(r.ptr);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ToChars);

void BM_ToChars15(benchmark::State& state) {
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    const auto r =
        std::to_chars(buf, buf + sizeof buf, Values()[i++ & 4095], std::chars_format::general, 15);
    benchmark::DoNotOptimize(r.ptr);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ToChars15);

void BM_Snprintf15(benchmark::State& state) {
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15g", Values()[i++ & 4095]));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Snprintf15);

void BM_SnprintfFixed2(benchmark::State& state) {
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.2f", Values()[i++ & 4095]));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SnprintfFixed2);

void BM_StrToFloat(benchmark::State& state) {
  const auto& fs = ht::FormatSettings::Invariant();
  std::vector<ht::String> texts;
  // The texts are made before the loop, with the settings that later parse them, so separators
  // agree and only parsing is timed.
  for (double v : Values()) texts.push_back(ht::FloatToStr(v, fs));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ht::StrToFloat(texts[i++ & 4095], fs));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StrToFloat);

void BM_FormatDateTime(benchmark::State& state) {
  const auto& fs = ht::FormatSettings::Invariant();
  double d = 45000.123;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ht::FormatDateTime(u"yyyy-mm-dd hh:nn:ss", d, fs));
    // Gives every pass a new value: 45000.123, 45000.493, 45000.863, then 45001.233.
    d += 0.37;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FormatDateTime);

void BM_VariantAddIntegers(benchmark::State& state) {
  ht::Variant sum(0);
  const ht::Variant one(1);
  for (auto _ : state) {
    sum = sum + one;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_VariantAddIntegers);

void BM_VariantCompareStrings(benchmark::State& state) {
  // The texts first differ at the 11th character, 3 against 4, so ten equal ones come before the
  // answer.
  const ht::Variant a(u"Product 1234"), b(u"Product 1243");
  for (auto _ : state) benchmark::DoNotOptimize(ht::VarLess(a, b));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_VariantCompareStrings);

}  // namespace
