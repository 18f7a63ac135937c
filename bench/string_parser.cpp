// Scanner throughput: SVG-path numbers (ReadNum), JSON-style numbers (ReadNumEx),
// line-break units (ReadtoWordBreak); colour parsing per call.
#include <benchmark/benchmark.h>

#include "core/base/string_parser.h"
#include "core/html/html_colors.h"

namespace {

// Appends whole pieces, so the result may run past chars by less than one piece and never ends in
// the middle of a number. An empty piece with a non-zero chars would loop forever.
ht::String Repeat(const ht::String& piece, size_t chars) {
  ht::String s;
  while (s.size() < chars) s += piece;
  return s;
}

void BM_ReadNum(benchmark::State& state) {
  const ht::String path = Repeat(u"M10.5,20.25 L-3.125 4e2 C 100,200 300.75,-0.5 12,13 ", 1 << 16);
  for (auto _ : state) {
    ht::TStringParser sp(path);
    double sum = 0;
    while (!sp.Empty()) {
      sum += sp.ReadNum();
      sp.Next();
    }
    benchmark::DoNotOptimize(sum);
  }
  // The text is UTF-16, two bytes a unit, so size() is doubled to report bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(path.size() * 2));
}
BENCHMARK(BM_ReadNum);

void BM_ReadNumEx(benchmark::State& state) {
  const ht::String nums = Repeat(u"12345.678, -0.25, 6.02e23, 1e-7, 42, ", 1 << 16);
  for (auto _ : state) {
    ht::TStringParser sp(nums);
    double sum = 0;
    while (!sp.Empty()) {
      sum += sp.ReadNumEx();
      sp.SkipBlanks();
    }
    // Using the sum keeps the compiler from dropping the parsing as dead work.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nums.size() * 2));
}
BENCHMARK(BM_ReadNumEx);

void BM_ReadtoWordBreak(benchmark::State& state) {
  const ht::String text =
      Repeat(u"The well-known text flows / wraps here \u4E2D\u6587\u3002 and there. ", 1 << 16);
  for (auto _ : state) {
    ht::TStringParser sp(text);
    // Adding up the lengths of the returned pieces gives the loop a result that depends on each
    // call.
    size_t n = 0;
    while (!sp.Empty()) n += sp.ReadtoWordBreak().size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_ReadtoWordBreak);

void BM_HTMLColorToAlphaColor(benchmark::State& state) {
  const ht::String texts[] = {
      u"#ff8000", u"red", u"LightGoldenrodYellow", u"rgba(10,20,30,0.5)", u"hsl(120, 50%, 50%)",
      u"nocolor"};
  // Called before the timed loop, so its cost stays out of the figures.
  ht::InitHtmlColors();
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(ht::HTMLColorToAlphaColor(t));
  // The 6 is the number of entries in texts and must change with that array, or the rate per
  // colour is wrong.
  state.SetItemsProcessed(int64_t(state.iterations()) * 6);
}
BENCHMARK(BM_HTMLColorToAlphaColor);

}  // namespace
