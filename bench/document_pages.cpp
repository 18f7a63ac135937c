// Paging time against the number of pages: a report of N pages (a running
// header and footer, paragraphs of text, a forced break every ten pages) broken
// into pages on the recording canvas measuring with the test canvas. Parsing
// happens before the timing; each round pages a fresh copy of the parsed
// document's text. The complexity fit over 25 to 200 pages shows whether a page
// costs the same however long the document is; 100 pages are paged in both
// engine roles.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"

namespace {

using namespace ht;

// About Pages pages of 100 x 80 mm with 15 mm margins: nine 20 px lines a page.
String Report(int64_t Pages) {
  String s =
      u"<html><head><style>@page {size: 100mm 80mm; margin: 15mm} p {margin: 0} "
      u"body {margin: 0; font-size: 20px}</style></head><body>"
      u"<div style=\"position:running(heading)\">Report</div>"
      u"<div style=\"position:running(footer)\">Page footer</div>";
  for (int64_t i = 0; i < Pages * 9; ++i) {
    const bool forced = i > 0 && i % 90 == 0;
    s += forced ? u"<p style=\"page-break-before:always\">" : u"<p>";
    s += u"line " + Utf8ToString(std::to_string(i)) + u" of the report</p>";
  }
  return s + u"</body></html>";
}

// Pages a fresh document of Html each round (parsing and freeing untimed); the
// page count.
int32_t PageRounds(benchmark::State& state, THtEngineConfig& Config, const String& Html) {
  int32_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    doc->Parse(Html);
    state.ResumeTiming();
    doc->GeneratePagesForPrint(0, 0, false, 0);
    pages = doc->Surface().PageCount();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  return pages;
}

void BM_PagingByPageCount(benchmark::State& state) {
  UseTestCanvasClass();
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  const int32_t pages = PageRounds(state, config, Report(state.range(0)));
  state.counters["pages"] = pages;
  state.counters["per_page"] = benchmark::Counter(
      double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PagingByPageCount)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same 100-page report paged in the main role (0) and the wx role (1): the
// roles share the engine, so they should take the same time.
void BM_PagingInRoles(benchmark::State& state) {
  UseTestCanvasClass();
  const bool wx = state.range(0) == 1;
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>(wx ? WxBindingTraits()
                                                                 : THtBindingTraits())};
  config.Start();
  state.counters["pages"] = PageRounds(state, config, Report(100));
}
BENCHMARK(BM_PagingInRoles)->ArgName("wx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
