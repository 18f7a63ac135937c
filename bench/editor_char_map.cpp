// The symbol picker's grid for GNU Unifont (some 57,000 code points of the
// basic plane): GenerateMapHTML alone, and the grid page's first layout (a new
// document on the Qt canvas parsing the page, styling it and laying it out in a
// 900 x 700 view, as the picker's grid panel does) beside headless Chromium
// doing the same in its page (innerHTML of the same bytes and a read of the
// height, timed inside the page). Both sides lay out five times and report the
// mean; the first of the five is the first layout of the font on both sides
// and is reported too. The ratio is BM_MapFirstLayout over
// BM_PeerChromiumMapLayout. Without the Unifont family (fonts-unifont) the
// benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/system/font_manager.h"
#include "editor/items/char_map.h"
#include "headless_config.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

constexpr const char16_t* kFamily = u"Unifont";

bool HaveUnifont() {
  return THtFontManager::InstalledFamily(kFamily) == kFamily;
}

// The bytes both sides lay out: the grid's style sheet, then the grid.
const String& Page() {
  static const String page = [] {
    THtCharMap picker;
    return u"<style>" + THtCharMap::MapStyles() + u"</style>" + picker.GenerateMapHTML(kFamily);
  }();
  return page;
}

void BM_GenerateMapHTML(benchmark::State& State) {
  htbench::StartQtWidgetsApp();
  if (!HaveUnifont()) return State.SkipWithError("no Unifont installed");
  THtCharMap picker;
  size_t bytes = 0;
  for (auto _ : State) {
    const String s = picker.GenerateMapHTML(kFamily);
    bytes = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  State.counters["chars"] = double(bytes);
}
BENCHMARK(BM_GenerateMapHTML)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MapFirstLayout(benchmark::State& State) {
  htbench::StartQtWidgetsApp();
  if (!HaveUnifont()) return State.SkipWithError("no Unifont installed");
  const String& page = Page();
  THtEngineConfig& config = htbench::HeadlessConfig();
  double first = -1;
  int32_t height = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    auto doc = std::make_unique<THtDocument>(&CanvasFMXClass(), false, &config);
    doc->Parse(page);
    doc->CalcSize(900, 700);
    height = doc->DocumentHeight;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (first < 0) first = ms;
    State.PauseTiming();
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["first_ms"] = first;
  State.counters["height"] = height;
}
BENCHMARK(BM_MapFirstLayout)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PeerChromiumMapLayout(benchmark::State& State) {
  htbench::StartQtWidgetsApp();
  if (!HaveUnifont()) return State.SkipWithError("no Unifont installed");
  char dir[] = "/tmp/bench_char_map_XXXXXX";
  if (!mkdtemp(dir)) return State.SkipWithError("no temporary folder");
  const std::string file = std::string(dir) + "/grid.html";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    const std::string bytes = StringToUtf8(Page());
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string out;
  const std::string cmd = std::string("python3 '") + HT_BENCH_SOURCE_DIR +
                          "/chromium_char_map.py' '" + file + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  std::remove(file.c_str());
  rmdir(dir);
  double first = 0, mean = 0, height = 0;
  if (std::sscanf(out.c_str(), "%lf|%lf|%lf", &first, &mean, &height) != 3 || mean <= 0)
    return State.SkipWithError("no answer from Chromium");
  for (auto _ : State) State.SetIterationTime(mean / 1000);
  State.counters["first_ms"] = first;
  State.counters["height"] = height;
}
BENCHMARK(BM_PeerChromiumMapLayout)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
