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
//
// Layout alone: the document's size calculation (box building, which measures
// the text, and the layout of every block and line) of the goods page and of a
// long report, on the test canvas, beside litehtml's render() of the same pages
// with its container's synthetic metrics; parsing and styling happen once,
// before the timing, on both sides. The same two pages are laid out in the
// wxWidgets role too (WxEngineConfig(), "Wx" in the name): one engine, so the two
// roles' times should agree within a few per cent. So should a hosted page of
// 500 scroll boxes, whose bars take their ranges in each role's model.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "headless_config.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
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

// A long sales report: a heading per warehouse, then rows of an article, a
// name, a quantity and a sum in paragraphs of inline text.
String LongReport(int Rows) {
  std::string s =
      "<!DOCTYPE html><html><head><style>h2{font-size:18px;margin:12px 0 4px}.row{margin:0;"
      "padding:1px 0}.row b{font-weight:bold}.sum{color:#060}</style></head><body>";
  const char* names[] = {"Футболка хлопковая", "Кружка керамическая 350 мл", "Рюкзак городской",
                         "Зарядное устройство USB-C", "Носки спортивные, 3 пары"};
  for (int i = 0; i < Rows; ++i) {
    if (i % 50 == 0) s += "<h2>Склад " + std::to_string(i / 50 + 1) + "</h2>";
    s += "<p class=\"row\"><b>" + std::to_string(4607001000000LL + i) + "</b> " + names[i % 5] +
         " — " + std::to_string(1 + i % 17) + " шт., <span class=\"sum\">" +
         std::to_string(350 + (i * 37) % 4000) + " ₽</span></p>";
  }
  s += "</body></html>";
  return Utf8ToString(s);
}

THtEngineConfig& Config() { return htbench::HeadlessConfig(); }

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

// --- layout alone

constexpr int kViewWidth = 800;

// Host: the document is shown in a (stand-in) host control, so scroll boxes
// get their bars.
void RunCalcSize(benchmark::State& State, const String& Page, THtEngineConfig& AConfig = Config(),
                 bool Host = false) {
  static int host = 0;
  THtDocument doc(&TestCanvasClass(), false, &AConfig);
  if (Host) doc.Control = &host;
  doc.Parse(Page);
  doc.CalcStyle();
  doc.CalcSize(kViewWidth, 600);
  for (auto _ : State) {
    doc.CalcSize(kViewWidth, 600);
    benchmark::DoNotOptimize(doc.DocumentHeight);
  }
  State.counters["height"] = double(doc.DocumentHeight);
}

void BM_CalcSizeGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunCalcSize(State, page);
}
BENCHMARK(BM_CalcSizeGoodsPage)->Unit(benchmark::kMillisecond);

void BM_CalcSizeLongReport(benchmark::State& State) {
  static const String page = LongReport(10000);
  RunCalcSize(State, page);
}
BENCHMARK(BM_CalcSizeLongReport)->Unit(benchmark::kMillisecond);

// What a user pays: the first layout of a freshly parsed and styled document
// (the parse and the style pass are not timed; the peer's createFromUTF8, which
// parses and styles, is not timed either).
void RunFirstCalcSize(benchmark::State& State, const String& Page) {
  float height = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config());
    doc->Parse(Page);
    doc->CalcStyle();
    State.ResumeTiming();
    doc->CalcSize(kViewWidth, 600);
    State.PauseTiming();
    height = doc->DocumentHeight;
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["height"] = double(height);
}

void BM_FirstCalcSizeGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunFirstCalcSize(State, page);
}
BENCHMARK(BM_FirstCalcSizeGoodsPage)->Unit(benchmark::kMillisecond);

void BM_FirstCalcSizeLongReport(benchmark::State& State) {
  static const String page = LongReport(10000);
  RunFirstCalcSize(State, page);
}
BENCHMARK(BM_FirstCalcSizeLongReport)->Unit(benchmark::kMillisecond);

// An application's page of flex boxes nested 40 deep (a row of a narrow
// item and the next level in an item that grows, a column at every fourth
// level), text at the bottom: every level measures, grows and stretches its
// items.
String NestedFlexPage(int Depth) {
  std::string open, close;
  for (int i = 0; i < Depth; ++i) {
    if (i % 4 == 3) {
      open += "<div style=\"display:flex;flex-direction:column\">";
      close += "</div>";
    } else {
      open += "<div style=\"display:flex\"><div style=\"width:4px\">·</div><div style=\"flex:1\">";
      close += "</div></div>";
    }
  }
  return Utf8ToString("<!DOCTYPE html><html><body>" + open + "<p>Поставка на склад Коледино</p>" +
                      close + "</body></html>");
}

void BM_FirstCalcSizeNestedFlex(benchmark::State& State) {
  static const String page = NestedFlexPage(40);
  RunFirstCalcSize(State, page);
}
BENCHMARK(BM_FirstCalcSizeNestedFlex)->Unit(benchmark::kMillisecond);

// A page of tables nested 5,000 deep (each in a cell of the one around it),
// refused once the tree is built: the tree builder's work stays linear in the
// elements it adds, so a small file is refused at once.
void BM_ParseNestedTables(benchmark::State& State) {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += "<table><tr><td>";
  const String page = Utf8ToString(s + "x");
  int refused = 0;
  for (auto _ : State) {
    THtDocument doc(&TestCanvasClass(), false, &Config());
    try {
      doc.Parse(page);
    } catch (const Exception&) {
      ++refused;
    }
    benchmark::DoNotOptimize(doc.Count());
  }
  State.counters["refused"] = refused > 0;
}
BENCHMARK(BM_ParseNestedTables)->Unit(benchmark::kMillisecond);

void BM_CalcSizeGoodsPageWx(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunCalcSize(State, page, htbench::WxRoleConfig());
}
BENCHMARK(BM_CalcSizeGoodsPageWx)->Unit(benchmark::kMillisecond);

void BM_CalcSizeLongReportWx(benchmark::State& State) {
  static const String page = LongReport(10000);
  RunCalcSize(State, page, htbench::WxRoleConfig());
}
BENCHMARK(BM_CalcSizeLongReportWx)->Unit(benchmark::kMillisecond);

// 500 scroll boxes, each scrolling content taller and wider than itself, in a
// hosted document: every layout sets the bars' ranges (viewport size and
// maximum in the main role, page size, large change and maximum in the
// wxWidgets role) on the headless binding's recording bars.
String ScrollBoxes(int Count) {
  std::string s =
      "<!DOCTYPE html><html><head><style>.s{overflow:auto;width:200px;height:100px;"
      "border:1px solid;float:left}.c{width:260px}</style></head><body>";
  for (int i = 0; i < Count; ++i)
    s += "<div class=\"s\"><div class=\"c\">Строка " + std::to_string(i) +
         " прокручиваемого текста, достаточно длинная, чтобы перенестись на несколько "
         "строк</div><p>Артикул " + std::to_string(4607001000000LL + i) + "</p></div>";
  s += "</body></html>";
  return Utf8ToString(s);
}

void BM_CalcSizeScrollBoxes(benchmark::State& State) {
  static const String page = ScrollBoxes(500);
  RunCalcSize(State, page, Config(), true);
}
BENCHMARK(BM_CalcSizeScrollBoxes)->Unit(benchmark::kMillisecond);

void BM_CalcSizeScrollBoxesWx(benchmark::State& State) {
  static const String page = ScrollBoxes(500);
  RunCalcSize(State, page, htbench::WxRoleConfig(), true);
}
BENCHMARK(BM_CalcSizeScrollBoxesWx)->Unit(benchmark::kMillisecond);

void RunPeerRender(benchmark::State& State, const String& Page) {
  const std::string html = StringToUtf8(Page);
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  litehtml::document::ptr doc = litehtml::document::createFromUTF8(html.c_str(), &container, &ctx);
  doc->render(kViewWidth);
  for (auto _ : State) benchmark::DoNotOptimize(doc->render(kViewWidth));
  State.counters["height"] = double(doc->height());
}

// The peer's first render() of a document it has just built.
void RunPeerFirstRender(benchmark::State& State, const String& Page) {
  const std::string html = StringToUtf8(Page);
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  int height = 0;
  for (auto _ : State) {
    State.PauseTiming();
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(html.c_str(), &container, &ctx);
    State.ResumeTiming();
    benchmark::DoNotOptimize(doc->render(kViewWidth));
    State.PauseTiming();
    height = doc->height();
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["height"] = double(height);
}

void BM_PeerLitehtmlFirstRenderGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunPeerFirstRender(State, page);
}
BENCHMARK(BM_PeerLitehtmlFirstRenderGoodsPage)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlFirstRenderLongReport(benchmark::State& State) {
  static const String page = LongReport(10000);
  RunPeerFirstRender(State, page);
}
BENCHMARK(BM_PeerLitehtmlFirstRenderLongReport)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlRenderGoodsPage(benchmark::State& State) {
  static const String page = GoodsPage(1 << 20);
  RunPeerRender(State, page);
}
BENCHMARK(BM_PeerLitehtmlRenderGoodsPage)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlRenderLongReport(benchmark::State& State) {
  static const String page = LongReport(10000);
  RunPeerRender(State, page);
}
BENCHMARK(BM_PeerLitehtmlRenderLongReport)->Unit(benchmark::kMillisecond);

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
