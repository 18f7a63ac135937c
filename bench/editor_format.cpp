// Formatting a large selection: bold on and off (tagging and untagging every
// selected run) and CSS on the selection, over 1,000 paragraphs of five runs
// each (5,000 runs, all selected, the test canvas). Ten bold toggles leave as
// many nodes as they found: the benchmark fails otherwise. Chromium's in-page
// time for the same bold on and off (execCommand on a contenteditable holding
// the same markup, all selected) is reported beside, when Chromium is there;
// the ratio of the two is this benchmark's over BM_PeerChromiumBoldInPage.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "layout/document/element.h"
#include "qt_editor_bench.h"

namespace {

using namespace ht;

struct Editor : htbench::TQtBenchEditor {
  Editor() {
    String html;
    for (int i = 0; i < 1000; ++i)
      html +=
          u"<p>one <i>two</i> three <u>four</u> five " + Utf8ToString(std::to_string(i)) + u"</p>";
    Ed->SetHTML(html);
    Ed->CaretStart();
  }
  void SelectAll() {
    Ed->Doc()->Selection.SelectAll();
    Ed->TextStyle.Assign(Ed->Current());
  }
  int64_t Nodes() {
    int64_t n = 0;
    for (TElement* e = Ed->Doc(); e; e = e->NextElement()) ++n;
    return n;
  }
};

void BM_BoldOnAndOff(benchmark::State& State) {
  Editor e;
  e.SelectAll();
  const int64_t nodes = e.Nodes();
  for (auto _ : State) {
    e.Ed->TextStyle.SetBold(true);
    e.Ed->TextStyle.SetBold(false);
  }
  // Ten more toggles: the tree holds as many nodes as before.
  for (int i = 0; i < 10; ++i) e.Ed->TextStyle.SetBold(!e.Ed->TextStyle.Bold());
  if (e.Nodes() != nodes) State.SkipWithError("bold toggles changed the node count");
  State.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_BoldOnAndOff)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SelectionCss(benchmark::State& State) {
  Editor e;
  e.SelectAll();
  int64_t i = 0;
  for (auto _ : State) e.Ed->SetSelectionCSS(++i % 2 ? u"color: red;" : u"color: blue;");
}
BENCHMARK(BM_SelectionCss)->Iterations(5)->Unit(benchmark::kMillisecond);

// Chromium's median in-page time for bold on and off, as this benchmark's time.
void BM_PeerChromiumBoldInPage(benchmark::State& State) {
  std::string out;
  const std::string cmd =
      std::string("python3 '") + HT_BENCH_SOURCE_DIR + "/chromium_editor_bold.py' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  const double ms = std::atof(out.c_str());
  for (auto _ : State) State.SetIterationTime(ms / 1000);
  if (ms <= 0) State.SkipWithError("no answer from Chromium");
}
BENCHMARK(BM_PeerChromiumBoldInPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
