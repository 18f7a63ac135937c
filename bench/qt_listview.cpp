// The template list view with 1,000, 5,000 and 20,000 goods nodes:
// - BM_ListviewLoad/N: Load of the goods node (one template rendering per
//   node, the document built from the HTML, the items queried and bound) to
//   the first paint of a 400 x 300 view into an image, on the Qt canvas.
// - BM_ListviewHtml/N: the same HTML (rendered once, before the timing) set as
//   the view's HTML, to the first paint: the work the peer does. Its counter
//   "vs_litehtml" is our time over litehtml's on the same bytes (below 1: we are
//   faster), both timed the same way in the same process.
// - BM_PeerLitehtml/N: litehtml building the document from the same HTML
//   (UTF-8), laying it out at 400 pixels and drawing the view through a
//   container that measures text with synthetic metrics and draws nothing (so
//   the peer neither shapes text nor fills pixels: our side does both).
// - BM_ListviewSetFilter: SetFilter over 20,000 items, alternating two filters
//   that each hide most items (the search texts are cached after the first).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include "controls/views/list_view.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/engine_config.h"
#include "litehtml_peer.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

constexpr int kWidth = 400, kHeight = 300;
constexpr StringView kTemplate =
    u"<div class=\"item\"><b>{{name}}</b><br>Артикул {{vendorcode}}, штрихкод {{barcode}}</div>";

void StartApp() {
  htbench::StartQtWidgetsApp([] {
    InstallQtCanvas();
    InstallQtLayoutBinding(MainEngineConfig());
  });
}

std::unique_ptr<THtXMLNode> Goods(int N) {
  String xml = u"<goods>";
  for (int i = 0; i < N; ++i) {
    const String n = IntToStr(i);
    xml += u"<label name=\"Футболка хлопковая №" + n + u"\" vendorcode=\"FT-" + n +
           u"\" barcode=\"46" + IntToStr(10000000 + i) + u"\"/>";
  }
  xml += u"</goods>";
  auto x = THtXMLNode::Create(xml);
  return x;
}

THtXMLNode* Root(THtXMLNode* X) {
  return X->Tag() == u"goods" ? X : static_cast<THtXMLNode*>(X->NodebyName(u"goods"));
}

String RenderedHtml(THtXMLNode* G) {
  THtTemplate t(kTemplate, false);
  String s;
  for (int32_t i = 0; i < G->Count(); ++i) s += t.Render(static_cast<THtXMLNode*>(G->GetNode(i)));
  return s;
}

// The list view's style sheet in front of the items, as one page for the peer.
std::string PeerPage(const THtListview& V, const String& Items) {
  return "<html><head><style>" + StringToUtf8(const_cast<THtListview&>(V).Styles().Text()) +
         "</style></head><body>" + StringToUtf8(Items) + "</body></html>";
}

struct TView {
  std::unique_ptr<THtListview> View;
  QImage Frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  TView() {
    View = std::make_unique<THtListview>();
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->resize(kWidth, kHeight);
    View->show();
    View->SetTemplate(kTemplate);
  }
  void Paint() { View->viewport()->render(&Frame); }
};

double PeerSeconds(const std::string& Html, int Runs) {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  const litehtml::position clip(0, 0, kWidth, kHeight);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Runs; ++i) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(Html.c_str(), &container, &ctx);
    doc->render(kWidth);
    doc->draw(0, 0, 0, &clip);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / Runs;
}

void BM_ListviewLoad(benchmark::State& State) {
  StartApp();
  auto x = Goods(int(State.range(0)));
  TView v;
  for (auto _ : State) {
    v.View->Load(Root(x.get()));
    v.Paint();
  }
  State.counters["items"] = v.View->Count();
}
BENCHMARK(BM_ListviewLoad)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ListviewHtml(benchmark::State& State) {
  StartApp();
  auto x = Goods(int(State.range(0)));
  const String html = RenderedHtml(Root(x.get()));
  TView v;
  int runs = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) {
    v.View->SetHTML(html);
    v.Paint();
    ++runs;
  }
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
  const double peer = PeerSeconds(PeerPage(*v.View, html), std::max(1, std::min(runs, 20)));
  State.counters["vs_litehtml"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_ListviewHtml)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtml(benchmark::State& State) {
  StartApp();
  auto x = Goods(int(State.range(0)));
  TView v;
  const std::string page = PeerPage(*v.View, RenderedHtml(Root(x.get())));
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  const litehtml::position clip(0, 0, kWidth, kHeight);
  for (auto _ : State) {
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(page.c_str(), &container, &ctx);
    doc->render(kWidth);
    doc->draw(0, 0, 0, &clip);
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK(BM_PeerLitehtml)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ListviewSetFilter(benchmark::State& State) {
  StartApp();
  auto x = Goods(20000);
  TView v;
  v.View->Load(Root(x.get()));
  v.Paint();
  bool odd = false;
  for (auto _ : State) {
    v.View->SetFilter(odd ? u"№12" : u"FT-7");
    odd = !odd;
  }
  State.counters["items"] = v.View->Count();
}
BENCHMARK(BM_ListviewSetFilter)->Unit(benchmark::kMillisecond);

}  // namespace
