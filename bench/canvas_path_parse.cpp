// SVG path data parsing (MB/s) on generated icon-like data, beside svgpp (the C++
// SVG library, its path grammar) on the same path. Both sides parse only, in
// process, timed the same way: each iteration reads the whole path data into a
// list of records, absolute and without shorthands (move, line, cubic and
// quadratic curve, arc, close), and frees it. Ours reads our text form (UTF-16),
// svgpp its own (UTF-8 bytes). Ours does a little more: quadratic curves become
// cubic ones and an arc is kept by its centre and angles (svgpp keeps its end
// point form). BM_PathParse is ours, BM_PathParseSvgpp the peer, both timed
// by the benchmark loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/range/iterator_range.hpp>
#include <chrono>
#include <cstdlib>
#include <string>
#include <svgpp/svgpp.hpp>
#include <vector>

#include "canvas/path.h"
#include "core/base/string.h"

namespace {

std::string PathData() {
  std::string d;
  for (int i = 0; i < 2000; ++i) {
    const std::string a = std::to_string(i % 97), b = std::to_string((i * 7) % 89);
    d += "M" + a + " " + b + "L" + b + "," + a +
         "h10.5v-3.25c1.5 2.5 3 4 5.5 6s2-3 4-1q2 3 4 0t3 0a5 5 0 0 1 6 6z ";
  }
  return d;
}

// svgpp's path events gathered into records, as our path keeps them.
struct TSvgppPath {
  enum TKind : uint8_t { kMove, kLine, kCubic, kQuad, kArc, kClose };
  struct TRec {
    TKind Kind;
    std::vector<float> Values;
  };
  std::vector<TRec> Recs;
  using abs = svgpp::tag::coordinate::absolute;
  void Add(TKind k, std::initializer_list<float> v) { Recs.push_back({k, std::vector<float>(v)}); }
  void path_move_to(double x, double y, abs) { Add(kMove, {float(x), float(y)}); }
  void path_line_to(double x, double y, abs) { Add(kLine, {float(x), float(y)}); }
  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y, abs) {
    Add(kCubic, {float(x1), float(y1), float(x2), float(y2), float(x), float(y)});
  }
  void path_quadratic_bezier_to(double x1, double y1, double x, double y, abs) {
    Add(kQuad, {float(x1), float(y1), float(x), float(y)});
  }
  void path_elliptical_arc_to(double rx, double ry, double rot, bool large, bool sweep, double x,
                              double y, abs) {
    Add(kArc, {float(rx), float(ry), float(rot), float(large), float(sweep), float(x), float(y)});
  }
  void path_close_subpath() { Add(kClose, {}); }
  void path_exit() {}
};

size_t SvgppParse(const std::string& Data) {
  TSvgppPath p;
  if (!svgpp::value_parser<svgpp::tag::type::path_data>::parse(
          svgpp::tag::attribute::d(), p,
          boost::make_iterator_range(Data.data(), Data.data() + Data.size()),
          svgpp::tag::source::attribute()))
    std::abort();
  return p.Recs.size();
}

void BM_PathParse(benchmark::State& state) {
  const std::string data = PathData();
  const ht::String text = ht::Utf8ToString(data);
  const auto ours = [&] {
    ht::THtCustomPath p;
    p.Parse(text);
    benchmark::DoNotOptimize(p.Count());
  };
  for (auto _ : state) ours();
  ht::THtCustomPath once;
  once.Parse(text);
  state.counters["records"] = double(once.Count());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_PathParse)->Unit(benchmark::kMillisecond);

void BM_PathParseSvgpp(benchmark::State& state) {
  const std::string data = PathData();
  size_t recs = 0;
  for (auto _ : state) {
    recs = SvgppParse(data);
    benchmark::DoNotOptimize(recs);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.counters["records"] = double(recs);
}
BENCHMARK(BM_PathParseSvgpp)->Unit(benchmark::kMillisecond);

}  // namespace
