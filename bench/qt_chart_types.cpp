// Charts: a line chart of N points (N = 100, 1,000, 10,000: the curve should be
// linear) and a column chart of 1,000 columns, from the definition text to the SVG.
// Beside them python3-matplotlib draws the same rows (plot / bar, category axis)
// and writes them with savefig(format="svg"), timed inside Python (the counter
// matplotlib_ms; goal: our time at most a fifth of it). Ours measures its texts with
// the Qt canvas and the installed fonts, as matplotlib measures its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_canvas.h"
#include "process_timing.h"
#include "qt_bench_app.h"
#include "reports/charts/chart_processor.h"

namespace {

using namespace ht;

std::vector<double> Values(int N) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-50, 450);
  std::vector<double> v(static_cast<size_t>(N));
  for (double& x : v) x = double(int64_t(d(rng) * 100)) / 100;
  return v;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

String Definition(const std::vector<double>& V, const char* Type) {
  std::string t = std::string("<chart width=\"1200\" height=\"600\"><series><s name=\"S\" type=\"") +
                  Type + "\" x=\"X\" y=\"Y\"/></series><legend position=\"none\"/><rowdata>";
  for (size_t i = 0; i < V.size(); ++i)
    t += "<R X=\"c" + std::to_string(i) + "\" Y=\"" + Num(V[i]) + "\"/>";
  t += "</rowdata></chart>";
  return Utf8ToString(t);
}

// matplotlib's milliseconds for the same rows (the best of three), 0 when it
// cannot run.
double MatplotlibMilliseconds(const std::vector<double>& V, const char* Kind) {
  const std::string dir = htbench::RunFolder();
  if (dir.empty()) return 0;
  const std::string data = dir + "/rows_" + Kind + std::to_string(V.size()) + ".txt";
  const std::string py = dir + "/matplotlib_peer.py";
  {
    std::ofstream f(data, std::ios::binary);
    for (double v : V) f << Num(v) << "\n";
  }
  {
    std::ofstream f(py, std::ios::binary);
    f << "import io, sys, timeit\n"
         "import matplotlib\n"
         "matplotlib.use('Agg')\n"
         "import matplotlib.pyplot as plt\n"
         "ys = [float(l) for l in open(sys.argv[1])]\n"
         "xs = ['c%d' % i for i in range(len(ys))]\n"
         "kind = sys.argv[2]\n"
         "def run():\n"
         "    fig, ax = plt.subplots(figsize=(12, 6), dpi=100)\n"
         "    if kind == 'line':\n"
         "        ax.plot(xs, ys)\n"
         "    else:\n"
         "        ax.bar(xs, ys)\n"
         "    buf = io.StringIO()\n"
         "    fig.savefig(buf, format='svg')\n"
         "    plt.close(fig)\n"
         "    return buf.getvalue()\n"
         "print(min(timeit.repeat(run, number=1, repeat=3)) * 1000)\n";
  }
  FILE* p = popen(("/usr/bin/python3 " + py + " " + data + " " + Kind + " 2>/dev/null").c_str(), "r");
  double ms = 0;
  if (p) {
    if (std::fscanf(p, "%lf", &ms) != 1) ms = 0;
    pclose(p);
  }
  return ms;
}

void Run(benchmark::State& state, const char* Type, const char* Kind, bool Peer) {
  SetDefaultFormatSettings(FormatSettings::Invariant());
  htbench::StartQtApp();
  InstallQtCanvas();
  const std::vector<double> v = Values(int(state.range(0)));
  const String def = Definition(v, Type);
  const double peer = Peer ? MatplotlibMilliseconds(v, Kind) : 0;
  size_t chars = 0;
  for (auto _ : state) {
    auto el = THtXMLNode::Create(def);
    THtChartProcessor p;
    p.Parse(el.get(), def);
    const String svg = p.GenerateHTML();
    chars = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  if (Peer) state.counters["matplotlib_ms"] = peer;
  state.counters["svg_chars"] = double(chars);
}

void BM_ChartLine(benchmark::State& state) {
  Run(state, "line", "line", state.range(0) == 1000);
}
BENCHMARK(BM_ChartLine)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChartColumns(benchmark::State& state) {
  Run(state, "vbar", "bar", true);
}
BENCHMARK(BM_ChartColumns)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
