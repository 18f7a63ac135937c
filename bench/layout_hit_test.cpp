// Hit testing: 2,000 points over a laid-out page of 10,000 elements (blocks
// of paragraphs with inline markup, floats and positioned boxes), our walk for
// the topmost element under each point beside litehtml's get_element_by_point
// on the same page rendered with its container's synthetic metrics. Both sides
// lay the page out once before the clock runs and answer the same points, in
// one round each (a round is long), over the height both pages reach.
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
#include "layout/document/engine_config.h"
#include "layout/paint/paint_recorder.h"
#include "litehtml_peer.h"
#include "section_page.h"

namespace {

using namespace ht;

constexpr int kViewWidth = 1000;
// (litehtml walks the whole page for a point: 100,000 points take it minutes.)
constexpr int kPoints = 2000;

// 2,000 sections of 5 elements each.
std::string HitPage() {
  return SectionsPage(
      ".s{position:relative;margin:4px;padding:2px}"
      ".f{float:left;width:40px;height:20px}.a{position:absolute;right:0;top:0;width:30px;"
      "height:10px}");
}

const std::string& Page() {
  static const std::string page = HitPage();
  return page;
}

int LitehtmlHeight();
int OurHeight();

// The same pseudo-random points for both sides, over the height both pages
// reach (the two lay the page out to different heights).
std::vector<std::pair<int, int>> Points() {
  static const int Height = std::max(1, std::min(OurHeight(), LitehtmlHeight()));
  std::vector<std::pair<int, int>> p;
  p.reserve(kPoints);
  uint32_t r = 12345;
  for (int i = 0; i < kPoints; ++i) {
    r = r * 1664525u + 1013904223u;
    const int x = int((r >> 8) % uint32_t(kViewWidth));
    r = r * 1664525u + 1013904223u;
    p.push_back({x, int((r >> 8) % uint32_t(Height))});
  }
  return p;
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

void BM_HitTestPoints(benchmark::State& State) {
  THtDocument doc(&TestCanvasClass(), false, &htbench::HeadlessConfig());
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
  int64_t found = 0;
  for (auto _ : State)
    for (const auto& [x, y] : points) found += doc.HitTestPoint(float(x), float(y)) != nullptr;
  State.counters["height"] = double(doc.DocumentHeight);
  State.counters["found"] = double(found) / double(State.iterations());
}
BENCHMARK(BM_HitTestPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeerLitehtmlElementByPoint(benchmark::State& State) {
  htbench::TLitehtmlNullContainer container;
  litehtml::context ctx;
  ctx.load_master_stylesheet(htbench::kLitehtmlMasterCss);
  litehtml::document::ptr doc =
      litehtml::document::createFromUTF8(Page().c_str(), &container, &ctx);
  doc->render(kViewWidth);
  const std::vector<std::pair<int, int>> points = Points();
  int64_t found = 0;
  for (auto _ : State)
    for (const auto& [x, y] : points)
      found += doc->root()->get_element_by_point(x, y, x, y) != nullptr;
  State.counters["height"] = double(doc->height());
  State.counters["found"] = double(found) / double(State.iterations());
}
BENCHMARK(BM_PeerLitehtmlElementByPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
