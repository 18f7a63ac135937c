// Mouse moves: 2,000 moves over a laid-out page of 10,000 elements (blocks of
// paragraphs with inline markup, floats and positioned boxes, with :hover
// rules), through the document's OnMouseMove (hit test, hover with its events
// and the restyle of what :hover reaches, cursor), beside litehtml's
// on_mouse_over on the same page rendered with its container's synthetic
// metrics. Both sides lay the page out once before the clock runs and take
// the same points, in one round each, over the height both pages reach. Our
// side runs in both of the engine's roles (main and wxWidgets): one engine, so
// the two take the same time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "headless_config.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/paint/paint_recorder.h"
#include "litehtml_peer.h"
#include "section_page.h"

namespace {

using namespace ht;

constexpr int kViewWidth = 1000;
constexpr int kMoves = 2000;

// 2,000 sections of 5 elements each.
std::string MovePage() {
  return SectionsPage(
      ".s{position:relative;margin:4px;padding:2px}"
      ".s:hover{background-color:#eef}p:hover b{color:red}"
      ".f{float:left;width:40px;height:20px}.a{position:absolute;right:0;top:0;width:30px;"
      "height:10px;cursor:pointer}");
}

const std::string& Page() {
  static const std::string page = MovePage();
  return page;
}

int OurHeight() {
  THtDocument doc(&TestCanvasClass(), false, &htbench::HeadlessConfig());
  doc.Parse(Utf8ToString(Page()));
  doc.CalcSize(kViewWidth, 100000);
  return doc.DocumentHeight;
}

int LitehtmlHeight() {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  litehtml::document::ptr doc =
      litehtml::document::createFromUTF8(Page().c_str(), &container, &ctx);
  doc->render(kViewWidth);
  return doc->height();
}

// The same pseudo-random points for both sides.
std::vector<std::pair<int, int>> Points() {
  static const int Height = std::max(1, std::min(OurHeight(), LitehtmlHeight()));
  std::vector<std::pair<int, int>> p;
  p.reserve(kMoves);
  uint32_t r = 54321;
  for (int i = 0; i < kMoves; ++i) {
    r = r * 1664525u + 1013904223u;
    const int x = int((r >> 8) % uint32_t(kViewWidth));
    r = r * 1664525u + 1013904223u;
    p.push_back({x, int((r >> 8) % uint32_t(Height))});
  }
  return p;
}

// A script adapter that takes the events and runs nothing (dispatch runs).
struct TNullAdapter : THtScriptAdapter {
  void Run(TElement*, StringView, StringView) override {}
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

void BM_OnMouseMove(benchmark::State& State) {
  const bool wx = State.range(0) != 0;
  THtDocument doc(&TestCanvasClass(), false,
                  wx ? &htbench::WxRoleConfig() : &htbench::HeadlessConfig());
  TNullAdapter adapter;
  doc.SetScriptAdapter(&adapter);
  doc.Parse(Utf8ToString(Page()));
  doc.CalcSize(kViewWidth, 100000);
  {
    // Only what was drawn is hit: the whole page is painted once.
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, kViewWidth, doc.DocumentHeight + 1}, nullptr);
    rec.BeginScene(sc);
    doc.RawPaint(rec, sc);
    rec.EndScene();
  }
  const std::vector<std::pair<int, int>> points = Points();
  int64_t hovered = 0;
  for (auto _ : State)
    for (const auto& [x, y] : points) {
      doc.OnMouseMove(x, y, 0);
      hovered += doc.HoverElement != nullptr;
    }
  State.counters["height"] = double(doc.DocumentHeight);
  State.counters["hovered"] = double(hovered) / double(State.iterations());
  State.SetLabel(wx ? "wx role" : "main role");
}
BENCHMARK(BM_OnMouseMove)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlOnMouseOver(benchmark::State& State) {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  litehtml::document::ptr doc =
      litehtml::document::createFromUTF8(Page().c_str(), &container, &ctx);
  doc->render(kViewWidth);
  const std::vector<std::pair<int, int>> points = Points();
  int64_t redraws = 0;
  for (auto _ : State)
    for (const auto& [x, y] : points) {
      litehtml::position::vector boxes;
      redraws += doc->on_mouse_over(x, y, x, y, boxes);
    }
  State.counters["height"] = double(doc->height());
  State.counters["redraws"] = double(redraws) / double(State.iterations());
}
BENCHMARK(BM_PeerLitehtmlOnMouseOver)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
