// Loading and writing fonts: an installed font loaded and written back as sfnt, and
// converted to WOFF, beside the peers doing the same: fontTools' load and save, and
// sfnt2woff (woff-tools). Counters "vs_fonttools" and "vs_sfnt2woff" are the peer's
// time over ours.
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

// fontTools: seconds per load and save of the whole font (every table compiled again).
double FontToolsSeconds(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import io,time;from fontTools.ttLib import TTFont\n"
      "n=3;t=time.perf_counter()\n"
      "for _ in range(n):\n f=TTFont('" +
      path +
      "',lazy=False);b=io.BytesIO();f.save(b)\n"
      "print((time.perf_counter()-t)/n)\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  double v = 0;
  if (std::fscanf(p, "%lf", &v) != 1) v = 0;
  pclose(p);
  return v;
}

// sfnt2woff: seconds per conversion of a copy of the font (it writes beside its input).
double Sfnt2WoffSeconds(const std::string& path) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/ht_bench_font_XXXXXX";
  if (!mkdtemp(dir.data())) return 0;
  const std::string copy = dir + "/font.ttf";
  std::filesystem::copy_file(path, copy);
  const std::string cmd = "sfnt2woff '" + copy + "' >/dev/null 2>&1";
  const int n = 3;
  double seconds = 0;
  for (int i = 0; i < n; ++i) {
    const auto t = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) seconds = -1e9;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  }
  std::filesystem::remove_all(dir);
  return seconds > 0 ? seconds / n : 0;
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
  const double peer = Sfnt2WoffSeconds(path);
  if (peer > 0)
    state.counters["vs_sfnt2woff"] =
        benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FontToWOFF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
