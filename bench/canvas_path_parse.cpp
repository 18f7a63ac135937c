// SVG path data parsing (MB/s) on generated icon-like data, beside the npm package
// svgpath (parse and make absolute) on the same text: vs_svgpath is the peer's
// time per parse divided by ours (above 1: we are faster). The peer is installed
// into the build folder on first run (npm install --prefix).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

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

double PeerSecondsPerParse(const std::string& data) {
  const std::string dir = "npm_peers";
  if (std::system(("test -d " + dir + "/node_modules/svgpath || npm install --silent --prefix " +
                   dir + " svgpath@2 >/dev/null 2>&1")
                      .c_str()) != 0)
    return 0;
  std::ofstream(dir + "/path.txt") << data;
  const std::string script = dir + "/bench.js";
  std::ofstream(script) << "const svgpath=require('svgpath');const fs=require('fs');"
                           "const d=fs.readFileSync(__dirname+'/path.txt','utf8');let n=50;"
                           "for(let i=0;i<5;i++)svgpath(d).abs().toString();"
                           "const t=process.hrtime.bigint();"
                           "for(let i=0;i<n;i++)svgpath(d).abs().toString();"
                           "console.log(Number(process.hrtime.bigint()-t)/1e9/n);";
  FILE* p =
      popen(("NODE_PATH=" + dir + "/node_modules node " + script + " 2>/dev/null").c_str(), "r");
  if (!p) return 0;
  double v = 0;
  if (std::fscanf(p, "%lf", &v) != 1) v = 0;
  pclose(p);
  return v;
}

void BM_PathParse(benchmark::State& state) {
  const std::string data = PathData();
  const ht::String text = ht::Utf8ToString(data);
  for (auto _ : state) {
    ht::THtCustomPath p;
    p.Parse(text);
    benchmark::DoNotOptimize(p.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  const double peer = PeerSecondsPerParse(data);
  if (peer > 0)
    state.counters["vs_svgpath"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathParse)->Unit(benchmark::kMillisecond);

}  // namespace
