// Layout document throughput: a page parsed into a document (declarations,
// normalisation, style elements) and styled (cascade, structural pseudo-classes,
// the element's own style steps), on the test canvas. Inputs: a goods list of
// about 1 MB with a style sheet, and 10,000 list items, styled once with
// ":nth-child(2n)" and once with a class rule instead (litehtml matches structural
// pseudo-classes by counting siblings, quadratic in a long list, so the first page
// measures that more than the rest). The peer: litehtml building its document
// (parse and style, no layout) from the same page, with a container that measures
// nothing and draws nothing; both sides start from the same text (ours UTF-16, the
// peer's UTF-8), timed the same way, in the same process.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "litehtml_peer.h"

namespace {

using namespace ht;

String GoodsPage(size_t Bytes) {
  std::string s =
      "<!DOCTYPE html><html lang=\"ru\"><head><title>Товары</title><style>.card{border:1px "
      "solid #ccc;float:left}.card:first-child{margin:0}.name{font-weight:bold}.price "
      "b{color:red}ul li:last-child{position:relative;z-index:2}</style></head><body><div "
      "id=\"goods\">\n";
  for (int i = 0; s.size() < Bytes; ++i) {
    const std::string n = std::to_string(i);
    s += "<div class=\"card\" id=\"c" + n + "\"><div class=\"name\">Футболка №" + n +
         "</div><div class=\"price\"><b>" + std::to_string(500 + i % 1000) +
         "</b> ₽</div><ul><li>Артикул " + n +
         "</li><li>Склад <a href=\"#s\">Коледино</a></li>"
         "</ul></div>\n";
  }
  s += "</div></body></html>";
  return Utf8ToString(s);
}

// Count list items; Structural: every second one grey through ":nth-child(2n)",
// else through a class of its own.
String ListItems(int Count, bool Structural = true) {
  std::string s = std::string("<!DOCTYPE html><html><head><style>li{padding:2px}") +
                  (Structural ? "li:nth-child(2n)" : "li.even") +
                  "{color:gray}</style></head><body><ul>";
  for (int i = 0; i < Count; ++i)
    s += std::string("<li class=\"item") + (i % 2 ? " even" : "") + "\">Item " + std::to_string(i) +
         "</li>";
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

void Run(benchmark::State& State, const String& Page) {
  for (auto _ : State) {
    THtDocument doc(&TestCanvasClass(), false, &Config());
    doc.Parse(Page);
    benchmark::DoNotOptimize(doc.Body());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(StringToUtf8(Page).size()));
}

void BM_ParseAndStyleGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  Run(State, page);
}
BENCHMARK(BM_ParseAndStyleGoodsPage)->Unit(benchmark::kMillisecond);

void BM_ParseAndStyleListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  Run(State, page);
}
BENCHMARK(BM_ParseAndStyleListItems)->Unit(benchmark::kMillisecond);

void BM_ParseAndStylePlainListItems(benchmark::State& State) {
  static const String page = ListItems(10000, false);
  Run(State, page);
}
BENCHMARK(BM_ParseAndStylePlainListItems)->Unit(benchmark::kMillisecond);

// A second style pass over an unchanged tree.
void BM_RestyleListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  THtDocument doc(&TestCanvasClass(), false, &Config());
  doc.Parse(page);
  for (auto _ : State) benchmark::DoNotOptimize(doc.CalcStyle());
}
BENCHMARK(BM_RestyleListItems)->Unit(benchmark::kMillisecond);

// --- the peer

void RunPeer(benchmark::State& State, const String& Page) {
  const std::string html = StringToUtf8(Page);
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  for (auto _ : State) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(html.c_str(), &container, &ctx);
    benchmark::DoNotOptimize(doc.get());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(html.size()));
}

void BM_PeerLitehtmlGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunPeer(State, page);
}
BENCHMARK(BM_PeerLitehtmlGoodsPage)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlListItems(benchmark::State& State) {
  static const String page = ListItems(10000);
  RunPeer(State, page);
}
BENCHMARK(BM_PeerLitehtmlListItems)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlPlainListItems(benchmark::State& State) {
  static const String page = ListItems(10000, false);
  RunPeer(State, page);
}
BENCHMARK(BM_PeerLitehtmlPlainListItems)->Unit(benchmark::kMillisecond);

}  // namespace
