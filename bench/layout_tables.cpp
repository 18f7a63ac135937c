// Table layout: a table of 1,000 rows and 10 columns (texts of several widths,
// a header, a few spanning cells, borders) styled and laid out on the test
// canvas, beside litehtml building and rendering the same page with its
// container's synthetic metrics, both in this process from the same text. The
// layout alone is timed too: our size calculation against litehtml's render()
// of a built document. Chromium's in-page time for the same markup (innerHTML
// then a forced layout, performance.now()) is printed beside, when Chromium is
// there. Both of ours run in the wxWidgets role too (WxEngineConfig(), "Wx" in
// the name): one engine, so the two roles' times should agree within a few per
// cent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "headless_config.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/tables/table_element.h"
#include "litehtml_peer.h"

namespace {

using namespace ht;

constexpr int kViewWidth = 1000;

std::string TablePage() {
  std::string s =
      "<!DOCTYPE html><html><head><style>table{border-collapse:separate;border:1px solid "
      "#888}td,th{border:1px solid #ccc;padding:2px 4px}th{background:#eee}.n{text-align:right}"
      "</style></head><body><table><thead><tr>";
  for (int c = 0; c < 10; ++c) s += "<th>Column " + std::to_string(c + 1) + "</th>";
  s += "</tr></thead><tbody>";
  const char* words[] = {"Футболка хлопковая", "Кружка", "Рюкзак городской большой", "USB-C",
                         "Носки спортивные, 3 пары", "Коледино"};
  for (int r = 0; r < 1000; ++r) {
    s += "<tr>";
    for (int c = 0; c < 10; ++c) {
      if (r % 50 == 7 && c == 3) {
        s += "<td colspan=2>" + std::string(words[r % 6]) + " " + std::to_string(r) + "</td>";
        ++c;
        continue;
      }
      if (c % 3 == 2)
        s += "<td class=n>" + std::to_string(100 + (r * 37 + c * 11) % 9000) + "</td>";
      else
        s += "<td>" + std::string(words[(r + c) % 6]) + "</td>";
    }
    s += "</tr>";
  }
  s += "</tbody></table></body></html>";
  return s;
}

const std::string& Page() {
  static const std::string page = TablePage();
  return page;
}

THtEngineConfig& Config() { return htbench::HeadlessConfig(); }

void RunStyleAndLayout(benchmark::State& State, THtEngineConfig& Config) {
  // Decoded in every round: litehtml reads the same UTF-8 bytes in every round.
  for (auto _ : State) {
    THtDocument doc(&TestCanvasClass(), false, &Config);
    doc.Parse(Utf8ToString(Page()));
    doc.CalcSize(kViewWidth, 600);
    benchmark::DoNotOptimize(doc.DocumentHeight);
  }
}

void RunLayout(benchmark::State& State, THtEngineConfig& Config) {
  THtDocument doc(&TestCanvasClass(), false, &Config);
  doc.Parse(Utf8ToString(Page()));
  doc.CalcSize(kViewWidth, 600);
  for (auto _ : State) {
    doc.CalcSize(kViewWidth, 600);
    benchmark::DoNotOptimize(doc.DocumentHeight);
  }
  State.counters["height"] = double(doc.DocumentHeight);
}

void BM_TableStyleAndLayout(benchmark::State& State) { RunStyleAndLayout(State, Config()); }
BENCHMARK(BM_TableStyleAndLayout)->Unit(benchmark::kMillisecond);

void BM_TableStyleAndLayoutWx(benchmark::State& State) {
  RunStyleAndLayout(State, htbench::WxRoleConfig());
}
BENCHMARK(BM_TableStyleAndLayoutWx)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlTableStyleAndLayout(benchmark::State& State) {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  for (auto _ : State) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(Page().c_str(), &container, &ctx);
    benchmark::DoNotOptimize(doc->render(kViewWidth));
  }
}
BENCHMARK(BM_PeerLitehtmlTableStyleAndLayout)->Unit(benchmark::kMillisecond);

void BM_TableLayout(benchmark::State& State) { RunLayout(State, Config()); }
BENCHMARK(BM_TableLayout)->Unit(benchmark::kMillisecond);

void BM_TableLayoutWx(benchmark::State& State) { RunLayout(State, htbench::WxRoleConfig()); }
BENCHMARK(BM_TableLayoutWx)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlTableLayout(benchmark::State& State) {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  litehtml::document::ptr doc = litehtml::document::createFromUTF8(Page().c_str(), &container, &ctx);
  doc->render(kViewWidth);
  for (auto _ : State) benchmark::DoNotOptimize(doc->render(kViewWidth));
  State.counters["height"] = double(doc->height());
}
BENCHMARK(BM_PeerLitehtmlTableLayout)->Unit(benchmark::kMillisecond);

// The table's text export and the page saved as UTF-8, in the main role and in the
// wxWidgets role ("Wx"): one engine, so the two must cost the same.
TTableElement* FirstTable(THtDocument& Doc) {
  for (THtNode* n = Doc.NextNode(); n; n = n->NextNode())
    if (auto* t = dynamic_cast<TTableElement*>(n)) return t;
  return nullptr;
}

void RunAsCSV(benchmark::State& State, THtEngineConfig& AConfig) {
  THtDocument doc(&TestCanvasClass(), false, &AConfig);
  doc.Parse(Utf8ToString(Page()));
  doc.CalcSize(kViewWidth, 600);
  TTableElement* table = FirstTable(doc);
  if (!table) return State.SkipWithError("no table");
  for (auto _ : State) benchmark::DoNotOptimize(table->AsCSV());
}

void BM_TableAsCSV(benchmark::State& State) { RunAsCSV(State, Config()); }
BENCHMARK(BM_TableAsCSV)->Unit(benchmark::kMillisecond);
void BM_TableAsCSVWx(benchmark::State& State) { RunAsCSV(State, htbench::WxRoleConfig()); }
BENCHMARK(BM_TableAsCSVWx)->Unit(benchmark::kMillisecond);

void RunSavetoFile(benchmark::State& State, THtEngineConfig& AConfig) {
  char dir[] = "/tmp/ht_bench_save_XXXXXX";
  if (!mkdtemp(dir)) return State.SkipWithError("no temporary folder");
  const std::string file = std::string(dir) + "/table.html";
  {
    THtDocument doc(&TestCanvasClass(), false, &AConfig);
    doc.Parse(Utf8ToString(Page()));
    doc.CalcSize(kViewWidth, 600);
    for (auto _ : State) doc.SavetoFile(Utf8ToString(file), THtmlEncoding::heUTF8);
  }
  std::remove(file.c_str());
  rmdir(dir);
}

void BM_TableSavetoFile(benchmark::State& State) { RunSavetoFile(State, Config()); }
BENCHMARK(BM_TableSavetoFile)->Unit(benchmark::kMillisecond);
void BM_TableSavetoFileWx(benchmark::State& State) { RunSavetoFile(State, htbench::WxRoleConfig()); }
BENCHMARK(BM_TableSavetoFileWx)->Unit(benchmark::kMillisecond);

// Chromium's median in-page time, reported as this benchmark's time (one round).
void BM_PeerChromiumTableInPage(benchmark::State& State) {
  char dir[] = "/tmp/ht_bench_table_XXXXXX";
  const bool made = mkdtemp(dir) != nullptr;
  const std::string page = std::string(dir) + "/table.html";
  if (made) std::ofstream(page, std::ios::binary) << Page();
  std::string out;
  if (made) {
    const std::string cmd = std::string("python3 '") + HT_BENCH_SOURCE_DIR +
                            "/chromium_table_layout.py' '" + page + "' " +
                            std::to_string(kViewWidth) + " 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    std::remove(page.c_str());
    rmdir(dir);
  }
  const double ms = std::atof(out.c_str());
  for (auto _ : State) State.SetIterationTime(ms / 1000);
  if (ms <= 0) State.SkipWithError("no answer from Chromium");
}
BENCHMARK(BM_PeerChromiumTableInPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
