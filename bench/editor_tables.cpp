// Table insertion and merging: AddTable of 20 columns and 100 rows at the
// caret, and a merge of a 4 x 4 block in such a table, each per operation with
// the document laid out again (the test canvas, a short paragraph around).
// Chromium's in-page time for inserting the same markup with
// execCommand("insertHTML") into a contenteditable (and laying it out) is
// reported beside, when Chromium is there; the ratio is BM_AddTable20x100 over
// BM_PeerChromiumInsertTable.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/tables/table_element.h"
#include "qt_editor_bench.h"

namespace {

using namespace ht;

struct Editor : htbench::TQtBenchEditor {
  void Reset() {
    Ed->SetHTML(u"<p>before</p><p>after</p>");
    Ed->CaretStart();
    Ed->CaretLineEnd();
    Ed->History->Clear();
  }
};

void BM_AddTable20x100(benchmark::State& State) {
  Editor e;
  for (auto _ : State) {
    State.PauseTiming();
    e.Reset();
    State.ResumeTiming();
    if (!e.Ed->AddTable(20, 100, u"border=1", u"&nbsp;", 0)) State.SkipWithError("no table");
  }
}
BENCHMARK(BM_AddTable20x100)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Merge4x4In20x100(benchmark::State& State) {
  Editor e;
  for (auto _ : State) {
    State.PauseTiming();
    e.Reset();
    auto* t = static_cast<TTableElement*>(e.Ed->AddTable(20, 100, u"border=1", u"&nbsp;", 0));
    if (!t) {
      State.SkipWithError("no table");
      break;
    }
    e.Ed->Doc()->Selection.SetStartElement(t->GetCells(2, 10));
    e.Ed->Doc()->Selection.SetEndElement(t->GetCells(5, 13));
    State.ResumeTiming();
    e.Ed->MergeSelectedCells();
  }
}
BENCHMARK(BM_Merge4x4In20x100)->Iterations(10)->Unit(benchmark::kMillisecond);

// Chromium's median in-page time for inserting the table, as this benchmark's time.
void BM_PeerChromiumInsertTable(benchmark::State& State) {
  std::string out;
  const std::string markup = StringToUtf8(THtmlEditor::TableMarkup(20, 100, u"border=1", u"&nbsp;", 0));
  const std::string file = "/tmp/ht_bench_table_" + std::to_string(::getpid()) + ".html";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(markup.data(), 1, markup.size(), f);
    std::fclose(f);
  }
  const std::string cmd = std::string("python3 '") + HT_BENCH_SOURCE_DIR +
                          "/chromium_editor_table.py' '" + file + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  std::remove(file.c_str());
  const double ms = std::atof(out.c_str());
  for (auto _ : State) State.SetIterationTime(ms / 1000);
  if (ms <= 0) State.SkipWithError("no answer from Chromium");
}
BENCHMARK(BM_PeerChromiumInsertTable)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
