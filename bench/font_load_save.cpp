// Loading and writing fonts: an installed font loaded and written back as sfnt, and
// converted to WOFF, beside the peers doing the same:
// - fontTools loads the font's bytes (read once, before timing, as ours are) from
//   memory and saves it to memory, in its own process, timed there after one warm-up
//   round; "vs_fonttools" is its time per round over ours.
// - sfnt2woff (woff-tools) is a whole process reading a file and writing the WOFF
//   beside it, so our side of "vs_sfnt2woff" is the whole process too: htcli font-save
//   --woff on the same file, timed the same way (BM_FontToWOFF's own time is the
//   conversion in memory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/otf_font.h"

namespace {

const char* kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

ht::TBytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ht::TBytes(std::istreambuf_iterator<char>(f), {});
}

// The bytes of the benchmark's font; an error on the state when it is not installed.
ht::TBytes FontBytes(benchmark::State& state) {
  const ht::TBytes bytes = ReadBytes(kFonts[state.range(0)]);
  if (bytes.empty()) state.SkipWithError("font not installed");
  state.SetLabel(std::filesystem::path(kFonts[state.range(0)]).filename().string());
  return bytes;
}

// fontTools: seconds per load and save of the whole font (every table compiled again),
// from bytes in memory to bytes in memory, after one warm-up round.
double FontToolsSeconds(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import io,time;from fontTools.ttLib import TTFont\n"
      "data=open('" +
      path +
      "','rb').read()\n"
      "def run():\n f=TTFont(io.BytesIO(data),lazy=False);b=io.BytesIO();f.save(b)\n"
      "run();n=3;t=time.perf_counter()\n"
      "for _ in range(n): run()\n"
      "print((time.perf_counter()-t)/n)\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  double v = 0;
  if (std::fscanf(p, "%lf", &v) != 1) v = 0;
  pclose(p);
  return v;
}

// Seconds per run of a command converting font.ttf in a folder of its own (sfnt2woff
// writes beside its input), after one warm-up run; 0 when it fails.
double ConvertProcessSeconds(const std::string& path, const std::string& command) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/ht_bench_font_XXXXXX";
  if (!mkdtemp(dir.data())) return 0;
  std::filesystem::copy_file(path, dir + "/font.ttf");
  const std::string cmd = "cd '" + dir + "' && " + command + " >/dev/null 2>&1";
  bool ok = std::system(cmd.c_str()) == 0;
  const int n = 5;
  double seconds = 0;
  for (int i = 0; i < n && ok; ++i) {
    const auto t = std::chrono::steady_clock::now();
    ok = std::system(cmd.c_str()) == 0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  }
  std::filesystem::remove_all(dir);
  return ok ? seconds / n : 0;
}

void BM_LoadSave(benchmark::State& state) {
  const std::string path = kFonts[state.range(0)];
  const ht::TBytes bytes = FontBytes(state);
  if (bytes.empty()) return;
  for (auto _ : state) {
    ht::TOTFFont f;
    f.KeepLayoutRaw = true;
    f.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(f.SaveToBytes());
  }
  const double peer = FontToolsSeconds(path);
  if (peer > 0)
    state.counters["vs_fonttools"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading alone, the share of BM_LoadSave that reads.
void BM_Load(benchmark::State& state) {
  const ht::TBytes bytes = FontBytes(state);
  if (bytes.empty()) return;
  for (auto _ : state) {
    ht::TOTFFont f;
    f.KeepLayoutRaw = true;
    f.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(f.TableCount());
  }
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FontToWOFF(benchmark::State& state) {
  const std::string path = kFonts[state.range(0)];
  const ht::TBytes bytes = FontBytes(state);
  if (bytes.empty()) return;
  for (auto _ : state) benchmark::DoNotOptimize(ht::FontToWOFF(bytes));
  const double peer = ConvertProcessSeconds(path, "sfnt2woff font.ttf");
  const double ours =
      ConvertProcessSeconds(path, "'" HT_BENCH_HTCLI "' font-save font.ttf ours.woff --woff");
  if (peer > 0 && ours > 0) state.counters["vs_sfnt2woff"] = peer / ours;
}
BENCHMARK(BM_FontToWOFF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
