// A 1,000,000-row CSV file read once by THtSQL::FromFile with WHERE and GROUP BY,
// beside miller (mlr --icsv filter then stats1) doing the same work on the same
// file: vs_miller is miller's time divided by ours (above 1: we are faster), with
// miller's start-up (the same command over a one-row file) taken off. max_rss_mb is
// the process's peak resident size after our runs: the file is read in blocks and
// only the current row is kept, so it stays far below the file's size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "sql/sources/sql_facade.h"

namespace {

const std::string& DataFile(const char* name, int rows) {
  static std::string paths[2];
  std::string& path = paths[rows == 1 ? 0 : 1];
  if (!path.empty()) return path;
  path = std::string("./bench_sql_csv_file_") + name + "_" + std::to_string(::getpid()) + ".csv";
  std::ofstream f(path, std::ios::binary);
  static const char* const kGroups[] = {
      "apple", "pear", "fig", "plum", "kiwi", "lime", "\xD0\xB6\xD1\x83\xD0\xBA"};
  uint32_t seed = 7;
  std::string line;
  for (int i = 0; i < rows; ++i) {
    seed = seed * 1103515245 + 12345;
    line = std::to_string(i) + "," + kGroups[(seed >> 16) % 7] + "," +
           std::to_string((seed >> 8) % 1000) + ",\"note, " + std::to_string(i % 97) + "\"\n";
    f << line;
  }
  std::atexit([] {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  });
  return path;
}

double Seconds(const std::string& cmd) {
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

double MillerSeconds(const std::string& file) {
  const std::string cmd =
      "mlr --icsv --implicit-csv-header --ojson filter '$3 > 500' then "
      "stats1 -a count,sum -f 3 -g 2 '" +
      file + "' > /dev/null 2>&1";
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double s = Seconds(cmd);
    if (s < 0) return 0;
    best = std::min(best, s);
  }
  return best;
}

void BM_CsvWhereGroupBy1M(benchmark::State& state) {
  const std::string& file = DataFile("big", 1000000);
  const ht::String path = ht::Utf8ToString(file);
  int64_t groups = 0;
  for (auto _ : state) {
    ht::IHtSQLResult r = ht::THtSQL::FromFile(
        path, u"select B, count(*), sum(C) from data where C > 500 group by B");
    groups = r->RecordCount();
    benchmark::DoNotOptimize(groups);
  }
  state.counters["groups"] = double(groups);
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["max_rss_mb"] = double(ru.ru_maxrss) / 1024.0;
  const double peer = MillerSeconds(file) - MillerSeconds(DataFile("one", 1));
  if (peer > 0)
    state.counters["vs_miller"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CsvWhereGroupBy1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
