// The editor's spell pass over a 10,000-word document (500 paragraphs of 20
// words, one word in 25 misspelt) with hunspell as the spelling service (one
// "hunspell -a" pipe, en_US and ru_RU, asked word by word), beside
// "hunspell -l" listing the misspelt words of the same text in one process.
// The peer's time is taken less its start-up (the same command on an empty
// text), so both sides are timed with their dictionaries loaded. Counter
// "vs_hunspell_l": our pass over the peer's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/editor/hunspell_speller.h"
#include "core/base/str_utils.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/flow/flow.h"
#include "process_timing.h"
#include "qt_editor_bench.h"

namespace {

using namespace ht;

const char* const kWords[] = {"the",  "seller", "packs",  "every", "box",     "by",
                              "hand", "and",    "labels", "each",  "pallet",  "with",
                              "care", "before", "the",    "truck", "arrives", "at",
                              "noon", "today",  "while",  "boxes", "wait",    "inside"};
const char* const kWrong[] = {"wrod", "recieved", "palet", "barcod", "lable"};

// The document: Paragraphs paragraphs of 20 words.
std::string Text(int Paragraphs, bool Html) {
  std::string s;
  int n = 0;
  for (int p = 0; p < Paragraphs; ++p) {
    s += Html ? "<p>" : "";
    for (int w = 0; w < 20; ++w, ++n) {
      if (w) s += ' ';
      s += n % 25 == 7 ? kWrong[(n / 25) % 5] : kWords[(n * 7) % 24];
    }
    s += Html ? "</p>" : "\n";
  }
  return s;
}

double PeerSeconds() {
  static const double s = [] {
    const std::string dir = htbench::RunFolder();
    if (dir.empty()) return 0.0;
    std::ofstream(dir + "/spell.txt") << Text(500, false);
    std::ofstream(dir + "/empty.txt") << "";
    const std::string cmd = "hunspell -l -i utf-8 -d en_US,ru_RU < ";
    const double run = htbench::MeanRunSeconds(cmd + dir + "/spell.txt", 10);
    const double start = htbench::MeanRunSeconds(cmd + dir + "/empty.txt", 10);
    return run > 0 && start > 0 ? std::max(run - start, 1e-6) : 0.0;
  }();
  return s;
}

void BM_EditorSpellPass(benchmark::State& State) {
  auto speller = std::make_shared<httest::THunspellSpeller>("en_US,ru_RU");
  if (!speller->Ok()) {
    State.SkipWithError("hunspell with en_US and ru_RU is not installed");
    return;
  }
  htbench::TQtBenchEditor b;
  SpellCheckerService = speller;
  b.Ed->SetSpellChecking(true);
  b.Ed->SetHTML(Utf8ToString(Text(500, true)));
  THtDocument& d = *b.Ed->Doc();
  int32_t flagged = 0;
  double wall = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    // Every flow is checked anew.
    for (TElement* e = &d; e; e = e->NextElement()) e->Flags.exclude(TElementFlag::efSpellChecked);
    speller->Asked = 0;
    for (TElement* e = &d; e; e = e->NextElement())
      if (e->SelfFlow) e->ProcessSpellcheck();
    benchmark::DoNotOptimize(speller->Asked);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  for (TElement* e = &d; e; e = e->NextElement())
    for (int32_t k = 0; k < e->LineBlocks.Count(); ++k)
      if (e->LineBlocks.GetBlock(k)->Flags.contains(THtTextRunFlag::trfSpellIncorrect)) ++flagged;
  SpellCheckerService.reset();
  State.counters["words"] = double(speller->Asked);
  State.counters["flagged"] = double(flagged);
  const double peer = PeerSeconds();
  // The mean pass time (wall clock: the pass waits on the pipe) over the peer's.
  if (peer > 0 && State.iterations() > 0)
    State.counters["vs_hunspell_l"] = wall / double(State.iterations()) / peer;
}
BENCHMARK(BM_EditorSpellPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_HunspellList(benchmark::State& State) {
  const double peer = PeerSeconds();
  if (peer <= 0) {
    State.SkipWithError("hunspell with en_US and ru_RU is not installed");
    return;
  }
  for (auto _ : State) State.SetIterationTime(peer);
}
BENCHMARK(BM_HunspellList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
