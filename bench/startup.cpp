// Short commands as whole processes, where start-up is most of the work, beside
// tools that do the same small job, on the same files:
// - BM_HelpProcess: `htcli help` (every command listed) beside `hb-subset --version`
//   (the start of a small C tool).
// - BM_SmallQueryProcess: a WHERE and ORDER BY query over a 10-row JSON file,
//   `htcli sql-json` beside `sqlite3 :memory:` with `json_each` over the same file.
// - BM_OneLabelProcess: one 58 x 40 mm goods label (a name, a price, an EAN-13) to
//   PDF, `htcli print-pdf` as it stands (the font engine's road; the font lookups kept in the
//   run's own cache folder, filled by the first, unmeasured run) beside the Qt road
//   (`--canvas qt`: the Qt canvas and printer); no outside peer (WeasyPrint's Python start
//   alone is 300 ms).
// - BM_OneLabelCairoProcess: the same label with `--canvas cairo` (the Cairo canvas
//   measures, the PDF writer writes, no Qt is mapped) beside the Qt road.
// - BM_OneLabelFontProcess: the same label with `--canvas font` (the font engine measures on
//   the programs the PDF writer embeds; no Qt, Cairo, Pango or fontconfig is mapped once the
//   font lookups are kept in the cache folder, here the run's own, filled by the first,
//   unmeasured run) beside the Cairo road.
// Each iteration runs ours, then the peer (rounds interleaved, so load on the
// machine falls on both). The time is our CPU time (user + system of the child,
// from wait4), "cpu_ms" and "peer_cpu_ms" the means, "vs_peer" ours over theirs.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "process_timing.h"

extern char** environ;

namespace {

// CPU seconds (user + system) of one run of Argv, output to /dev/null; negative when it fails.
double CpuSeconds(const std::vector<std::string>& Argv) {
  std::vector<char*> argv;
  for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return secs(use.ru_utime) + secs(use.ru_stime);
}

void Compare(benchmark::State& state, const std::vector<std::string>& Ours,
             const std::vector<std::string>& Theirs) {
  if (CpuSeconds(Ours) < 0) {
    state.SkipWithError("our command failed");
    return;
  }
  const bool peer = !Theirs.empty() && CpuSeconds(Theirs) >= 0;
  double ours = 0, theirs = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = CpuSeconds(Ours);
    if (s < 0) {
      state.SkipWithError("our command failed");
      return;
    }
    state.SetIterationTime(s);
    ours += s;
    if (peer) theirs += CpuSeconds(Theirs);
    ++runs;
  }
  if (runs == 0) return;
  state.counters["cpu_ms"] = ours / double(runs) * 1e3;
  if (peer && theirs > 0) {
    state.counters["peer_cpu_ms"] = theirs / double(runs) * 1e3;
    state.counters["vs_peer"] = ours / theirs;
  }
}

std::string WriteFile(const std::string& Name, const std::string& Bytes) {
  const std::string path = htbench::RunFolder() + "/" + Name;
  std::ofstream(path, std::ios::binary) << Bytes;
  return path;
}

const std::string& CardsFile() {
  static const std::string path = [] {
    std::string json = "[";
    for (int i = 0; i < 10; ++i)
      json += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"name\":\"card " +
              std::to_string(9 - i) + "\",\"price\":" + std::to_string(100 + i * 7) + "}";
    return WriteFile("cards.json", json + "]");
  }();
  return path;
}

void BM_HelpProcess(benchmark::State& state) {
  Compare(state, {HT_BENCH_HTCLI, "help"}, {"hb-subset", "--version"});
}
BENCHMARK(BM_HelpProcess)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_SmallQueryProcess(benchmark::State& state) {
  Compare(state,
          {HT_BENCH_HTCLI, "sql-json", CardsFile(), "",
           "select name, price from data where price > 120 order by name"},
          {"sqlite3", ":memory:",
           "select json_extract(value, '$.name'), json_extract(value, '$.price') from "
           "json_each(readfile('" +
               CardsFile() +
               "')) where json_extract(value, '$.price') > "
               "120 order by 1"});
}
BENCHMARK(BM_SmallQueryProcess)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

const std::string& LabelFile() {
  static const std::string label = WriteFile(
      "label.html",
      "<html><head><meta charset=\"utf-8\"><style>@page {size: 58mm 40mm; margin: 2mm 3mm 2mm "
      "5mm} body {margin: 0; font-family: Arial} .name {font-size: 11px} .price {font-size: "
      "16px; font-weight: bold}</style></head><body><div class=\"name\">Футболка хлопковая, "
      "артикул 100001</div><div class=\"price\">1299 руб.</div><barcode type=\"CodeEAN13\" "
      "code=\"590123412345\" height=\"40\" width=\"120\"></barcode></body></html>");
  return label;
}

void BM_OneLabelProcess(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("XDG_CACHE_HOME", (htbench::RunFolder() + "/cache").c_str(), 1);
  Compare(state, {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label.pdf"},
          {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label-qt.pdf",
           "--canvas", "qt"});
}
BENCHMARK(BM_OneLabelProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same label measured by the Cairo canvas and written by the PDF writer (no Qt mapped),
// beside the Qt road above as the peer.
void BM_OneLabelCairoProcess(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Compare(state,
          {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label-cairo.pdf",
           "--canvas", "cairo"},
          {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label-qt.pdf",
           "--canvas", "qt"});
}
BENCHMARK(BM_OneLabelCairoProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same label measured by the font engine, beside the Cairo road as the peer.
void BM_OneLabelFontProcess(benchmark::State& state) {
  setenv("XDG_CACHE_HOME", (htbench::RunFolder() + "/cache").c_str(), 1);
  Compare(state,
          {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label-font.pdf",
           "--canvas", "font"},
          {HT_BENCH_HTCLI, "print-pdf", LabelFile(), htbench::RunFolder() + "/label-cairo.pdf",
           "--canvas", "cairo"});
}
BENCHMARK(BM_OneLabelFontProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
