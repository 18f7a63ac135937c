// The element style pass on a page of 10,000 list items (test canvas): a full
// pass over the whole tree, and the pass after one element's hover changed
// (the clean rest of the tree is skipped). The second should stay a small
// fraction of the first. The peer: litehtml building a document from the same
// page (parsing, its style pass and its element tree; the full pass here
// should stay within that time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "headless_config.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "litehtml_peer.h"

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

THtEngineConfig& Config() { return htbench::HeadlessConfig(); }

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

// Parsing and styling together, the work litehtml's document building does.
void BM_ParseAndStyle10000Items(benchmark::State& State) {
  static const String page = ListItems(10000);
  for (auto _ : State) {
    THtDocument doc(&TestCanvasClass(), false, &Config());
    doc.Parse(page);
    benchmark::DoNotOptimize(doc.Body());
  }
}
BENCHMARK(BM_ParseAndStyle10000Items)->Unit(benchmark::kMillisecond);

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

void BM_PeerLitehtml10000Items(benchmark::State& State) {
  static const std::string html = StringToUtf8(ListItems(10000));
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  for (auto _ : State) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(html.c_str(), &container, &ctx);
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK(BM_PeerLitehtml10000Items)->Unit(benchmark::kMillisecond);

}  // namespace
