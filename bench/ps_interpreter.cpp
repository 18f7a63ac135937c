// The PostScript interpreter beside its peers:
// - a million evaluations of a calculator function of 10 operators, as a PDF tint
//   transform runs it per colour, beside Ghostscript running the same procedure a
//   million times in a for loop on the same inputs ((i and 255) / 255) (timed inside Ghostscript
//   with usertime, so its start-up is not counted); "vs_gs" is Ghostscript's time over ours (goal:
//   2 or more);
// - LoadFont of a Type 1 font read from its file beside fontTools' t1Lib reading and
//   parsing the same file in its own process, timed there after one warm-up round;
//   "vs_t1lib" is its time over ours (goal: 20 or more).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/ps_function.h"
#include "fonts/ps_interpreter.h"

namespace {

const char* kFunction = "{ dup 0.5 mul exch dup mul add dup 1 exch sub mul }";
const char* kFont = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr int kCalls = 1000000;

// The first number a shell command prints; 0 when it fails.
double CommandNumber(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return 0;
  double v = 0;
  if (std::fscanf(p, "%lf", &v) != 1) v = 0;
  pclose(p);
  return v;
}

void BM_CalculatorFunction(benchmark::State& state) {
  const std::string program = kFunction;
  ht::TPSFunction f(ht::TBytes(program.begin(), program.end()));
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const double in = double(i & 255) / 255;
      double out = 0;
      f.Evaluate(&in, 1, &out, 1);
      sum += out;
    }
  }
  benchmark::DoNotOptimize(sum);
  // Milliseconds of a million runs inside Ghostscript, after a warm-up loop.
  const double gsMs =
      CommandNumber(std::string("gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c '/F ") + kFunction +
                    " def 0 1 99999 { 255 and 255 div F pop } for usertime "
                    "0 1 999999 { 255 and 255 div F pop } for "
                    "usertime exch sub = quit'");
  if (gsMs > 0)
    state.counters["vs_gs"] =
        benchmark::Counter(gsMs / 1000 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalculatorFunction)->Unit(benchmark::kMillisecond);

void BM_LoadFont(benchmark::State& state) {
  const auto read = [] {
    std::ifstream in(kFont, std::ios::binary);
    return ht::TBytes{std::istreambuf_iterator<char>(in), {}};
  };
  if (read().empty()) {
    state.SkipWithError("fonts-urw-base35 is not installed");
    return;
  }
  for (auto _ : state) {
    // Read each time, as t1Lib reads the file it is given.
    ht::TPSProcessor p(read());
    p.LoadFont();
    benchmark::DoNotOptimize(p.CharStrings);
  }
  const double peer =
      CommandNumber(std::string("/usr/bin/python3 -c \"import time\nfrom fontTools import t1Lib\n"
                                "def run():\n f=t1Lib.T1Font('") +
                    kFont +
                    "');f.parse()\nrun();n=5;t=time.perf_counter()\nfor _ in range(n): run()\n"
                    "print((time.perf_counter()-t)/n)\"");
  if (peer > 0)
    state.counters["vs_t1lib"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMillisecond);

}  // namespace
