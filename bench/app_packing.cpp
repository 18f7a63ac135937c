// The packing records: one BestFill of 60 x 40 x 40 cm boxes on the 126 x 86 x
// 180 cm pallet (scene units, as the pallet calculator calls it), and the
// optimal-box search for goods of 10, 1 and 0 cm. For scale only, npm
// binpackingjs (a 3D bin packer in node, installed into the build folder once)
// packs as many such boxes as the pallet holds into the same bin, timed inside
// node after a warm-up; it is another algorithm doing other work, so the counter
// is no race but a sense of the size of the numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/packing/packing_calculators.h"
#include "app/packing/packing_records.h"

namespace {

void BM_BestFillPallet(benchmark::State& state) {
  const app::TBox3d range = app::TBox3d::Create(0, 0, 0, 12.6f, 8.6f, 18);
  int32_t n = 0;
  for (auto _ : state) {
    app::TBox3dContainer c;
    c.BestFill(range, 6, 4, 4, float(8.6 / 70), 128);
    n = c.Count();
    benchmark::DoNotOptimize(n);
  }
  state.counters["boxes"] = n;
}
BENCHMARK(BM_BestFillPallet);

void BM_OptimalBox(benchmark::State& state) {
  const double s = double(state.range(0));
  app::TOptimalBox b;
  for (auto _ : state) {
    b = app::OptimalBoxSearch({s, s, s, 100}, app::TPalletSize{});
    benchmark::DoNotOptimize(b);
  }
  state.counters["score"] = double(b.Score);
}
BENCHMARK(BM_OptimalBox)->Arg(10)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// binpackingjs on the same pallet: seconds per pack of 18 boxes of 60 x 40 x 40
// into 126 x 86 x 180, best of 10 inside node; -1 when npm or node is missing.
double BinPackingJsSeconds(int* Packed) {
  const std::string dir = std::string(HT_BENCH_WORK_DIR) + "/npm_packing";
  const std::string install = "[ -d '" + dir + "/node_modules/binpackingjs' ] || npm install --prefix '" +
                              dir + "' --no-audit --no-fund --silent binpackingjs@3 >&2";
  if (std::system(install.c_str()) != 0) return -1;
  const std::string script = dir + "/pack.js";
  std::ofstream(script)
      << "const { BP3D } = require(process.argv[2] + '/node_modules/binpackingjs');\n"
         "const { Item, Bin, Packer } = BP3D;\n"
         "function run() { const bin = new Bin('pallet', 126, 180, 86, 1e9);\n"
         "  const p = new Packer(); p.addBin(bin);\n"
         "  for (let i = 0; i < 18; i++) p.addItem(new Item('b' + i, 60, 40, 40, 1));\n"
         "  p.pack(); return bin.items.length; }\n"
         "run(); let best = 1e9, n = 0;\n"
         "for (let i = 0; i < 10; i++) { const t = process.hrtime.bigint(); n = run();\n"
         "  const d = Number(process.hrtime.bigint() - t) / 1e9; if (d < best) best = d; }\n"
         "console.log(best + ' ' + n);\n";
  FILE* p = popen(("node '" + script + "' '" + dir + "'").c_str(), "r");
  if (!p) return -1;
  char buf[128] = {};
  double best = -1;
  if (fgets(buf, sizeof buf, p) && std::sscanf(buf, "%lf %d", &best, Packed) != 2) best = -1;
  if (pclose(p) != 0) best = -1;
  return best;
}

void BM_BinPackingJsForScale(benchmark::State& state) {
  int packed = 0;
  const double s = BinPackingJsSeconds(&packed);
  if (s < 0) {
    state.SkipWithError("binpackingjs is not available (npm or node missing, or no network)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s);
  state.counters["peer_seconds"] = s;
  state.counters["peer_boxes"] = packed;
}
BENCHMARK(BM_BinPackingJsForScale)->Iterations(1);

}  // namespace
