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
#include <cstddef>
#include <cstdint>
#include <ctime>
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

// The page laid out and painted once (only what was drawn is hit), in the
// main role or the wxWidgets role.
std::unique_ptr<THtDocument> MoveDocument(bool Wx, TNullAdapter& Adapter) {
  auto doc = std::make_unique<THtDocument>(
      &TestCanvasClass(), false, Wx ? &htbench::WxRoleConfig() : &htbench::HeadlessConfig());
  doc->SetScriptAdapter(&Adapter);
  doc->Parse(Utf8ToString(Page()));
  doc->CalcSize(kViewWidth, 100000);
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, kViewWidth, doc->DocumentHeight + 1}, nullptr);
  rec.BeginScene(sc);
  doc->RawPaint(rec, sc);
  rec.EndScene();
  return doc;
}

// The moves over Doc; the number of moves that found an element to hover.
int64_t MoveOver(THtDocument& Doc, const std::vector<std::pair<int, int>>& Points) {
  int64_t hovered = 0;
  for (const auto& [x, y] : Points) {
    Doc.OnMouseMove(x, y, 0);
    hovered += Doc.HoverElement != nullptr;
  }
  return hovered;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_OnMouseMove(benchmark::State& State) {
  const bool wx = State.range(0) != 0;
  TNullAdapter adapter;
  std::unique_ptr<THtDocument> doc = MoveDocument(wx, adapter);
  const std::vector<std::pair<int, int>> points = Points();
  int64_t hovered = 0;
  for (auto _ : State) hovered += MoveOver(*doc, points);
  State.counters["height"] = double(doc->DocumentHeight);
  State.counters["hovered"] = double(hovered) / double(State.iterations());
  State.SetLabel(wx ? "wx role" : "main role");
}
BENCHMARK(BM_OnMouseMove)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The two roles side by side on a loaded machine: many short rounds in one
// process, timed in thread CPU. A block makes a fresh document in each role
// (its parse and layout not timed) and runs eight rounds of 250 moves over them,
// main, wx, wx, main, main, wx, wx, main (each pair of neighbours over the same
// points); a pair of neighbouring rounds shares the machine's state of the
// moment, so the ratio reported is the median of the pairs' wx/main ratios, with
// the lowest and highest pair beside it. One engine: the ratio should be 1.
constexpr int kRoleBlocks = 24;
constexpr int kRoleRoundMoves = 250;

void BM_OnMouseMoveRolesInterleaved(benchmark::State& State) {
  const std::vector<std::pair<int, int>> all = Points();
  double cpu[2] = {0, 0};
  int64_t hovered[2] = {0, 0};
  std::vector<double> ratios;
  for (auto _ : State)
    for (int block = 0; block < kRoleBlocks; ++block) {
      TNullAdapter adapter[2];
      std::unique_ptr<THtDocument> doc[2] = {MoveDocument(false, adapter[0]),
                                             MoveDocument(true, adapter[1])};
      for (int pair = 0; pair < 4; ++pair) {
        // Each pair its own stretch of the points.
        const size_t from = size_t((block * 4 + pair) * kRoleRoundMoves) % all.size();
        const std::vector<std::pair<int, int>> points(
            all.begin() + std::ptrdiff_t(from),
            all.begin() + std::ptrdiff_t(std::min(all.size(), from + size_t(kRoleRoundMoves))));
        double t[2] = {0, 0};
        // Pairs 0 and 2 start with main, 1 and 3 with wx.
        for (const bool wx : {pair % 2 == 1, pair % 2 == 0}) {
          const double t0 = ThreadCpuSeconds();
          hovered[wx] += MoveOver(*doc[wx], points);
          t[wx] = ThreadCpuSeconds() - t0;
          cpu[wx] += t[wx];
        }
        if (t[0] > 0) ratios.push_back(t[1] / t[0]);
      }
    }
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  State.counters["main_s"] = cpu[0];
  State.counters["wx_s"] = cpu[1];
  State.counters["pairs"] = double(n);
  State.counters["wx_over_main"] = n == 0  ? 0
                                   : n % 2 ? ratios[n / 2]
                                           : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  State.counters["pair_min"] = n ? ratios.front() : 0;
  State.counters["pair_max"] = n ? ratios.back() : 0;
  State.counters["same_hovers"] = hovered[0] == hovered[1] ? 1 : 0;
}
BENCHMARK(BM_OnMouseMoveRolesInterleaved)->Iterations(1)->Unit(benchmark::kMillisecond);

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
