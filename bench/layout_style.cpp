// The element style pass on a page of 10,000 list items (test canvas): a full
// pass over the whole tree, and the pass after one element's hover changed
// (the clean rest of the tree is skipped). The second should stay a small
// fraction of the first.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/element.h"
#include "layout/engine_config.h"

namespace {

using namespace ht;

String ListItems(int Count) {
  std::string s =
      "<!DOCTYPE html><html><head><style>li{padding:2px}"
      "li:first-child{color:gray}li:hover{color:red}li.item::before{content:\"- \"}"
      "</style></head><body><ul>";
  for (int i = 0; i < Count; ++i)
    s += "<li class=\"item\" style=\"margin:1px\">Item <b>" + std::to_string(i) + "</b></li>";
  s += "</ul></body></html>";
  return Utf8ToString(s);
}

THtEngineConfig& Config() {
  static THtEngineConfig* c = [] {
    auto* r = new THtEngineConfig(std::make_unique<THtHeadlessBinding>());
    r->Start();
    return r;
  }();
  return *c;
}

void BM_FullStylePass10000Items(benchmark::State& State) {
  static const String page = ListItems(10000);
  THtDocument doc(&TestCanvasClass(), false, &Config());
  doc.Parse(page);
  for (auto _ : State) {
    doc.RecalcStyles();
    benchmark::DoNotOptimize(doc.Body());
  }
}
BENCHMARK(BM_FullStylePass10000Items)->Unit(benchmark::kMillisecond);

void BM_HoverRestyleOneOf10000Items(benchmark::State& State) {
  static const String page = ListItems(10000);
  THtDocument doc(&TestCanvasClass(), false, &Config());
  doc.Parse(page);
  auto* ul = static_cast<TElement*>(doc.Body()->JQuery(u"ul", true)->GetNode(0));
  TElement* li = ul->Element(5000);
  bool on = false;
  for (auto _ : State) {
    on = !on;
    if (on)
      li->BaseStyle()->CurrentPC.include(TCSSPseudoClass::pcHover);
    else
      li->BaseStyle()->CurrentPC.exclude(TCSSPseudoClass::pcHover);
    li->StyleChanged(false);
    benchmark::DoNotOptimize(doc.CalcStyle());
  }
}
BENCHMARK(BM_HoverRestyleOneOf10000Items)->Unit(benchmark::kMillisecond);

}  // namespace
