// Scroll bars of overflow boxes on the headless binding's recording bars: one
// paint's position update (the walk that places every box's bars) over a page
// of 500 `overflow:auto` boxes, in both roles, after
// - every box was scrolled by 1 px (its own content moves; its bars stay), or
// - the document was scrolled by 1 px (every bar moves where bars sit in the
//   viewport's device pixels, the wx role; in content space nothing moves).
// The "bounds" counter is the number of bar moves the hosts were given a round.
// Nothing else takes the same road (no peer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/overflow_data.h"

namespace {

using namespace ht;

constexpr int kBoxes = 500;

THtEngineConfig& BarConfig(bool Wx) {
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& c = configs[Wx ? 1 : 0];
  if (!c) {
    c = new THtEngineConfig(
        std::make_unique<THtHeadlessBinding>(Wx ? WxBindingTraits() : THtBindingTraits()));
    c->Start();
  }
  return *c;
}

int gHost = 0;

// The calls that gave the bars of the boxes new bounds so far.
int64_t BoundsCalls(const std::vector<TElement*>& Boxes) {
  int64_t n = 0;
  for (const TElement* e : Boxes)
    for (const TOverflowBar* bar : {&e->Overflow->VBar, &e->Overflow->HBar})
      if (auto* rec = dynamic_cast<const THtRecordingScrollBar*>(bar->Bar.get()))
        for (const std::string& call : rec->Log) n += call.rfind("bounds", 0) == 0;
  return n;
}

void BM_ScrollBarPositionUpdate(benchmark::State& State) {
  const bool wx = State.range(0) != 0, document = State.range(1) != 0;
  UseTestCanvasClass();
  THtDocument doc(&TestCanvasClass(), false, &BarConfig(wx));
  doc.Control = &gHost;
  String body;
  for (int i = 0; i < kBoxes; ++i)
    body += u"<div class=b><div style=\"height:300px\">" + IntToStr(i) + u"</div></div>";
  doc.Parse(
      u"<html><head><style>.b{width:200px;height:100px;overflow:auto;margin:2px}</style>"
      u"</head><body style=\"margin:0;font-size:16px\">" +
      body + u"</body></html>");
  doc.CalcSize(800, 600);
  std::vector<TElement*> boxes;
  for (THtNode* n = &doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n); e && e->Overflow) boxes.push_back(e);
  doc.UpdateScrollBarPositions();
  const int64_t before = BoundsCalls(boxes);
  int32_t top = 0;
  for (auto _ : State) {
    // The scrolling itself (each box's "scroll" and repaint request) is not timed.
    State.PauseTiming();
    top = 1 - top;
    if (document) {
      doc.SetScrollTop(top);
    } else {
      for (TElement* e : boxes) e->SetScrollTop(top);
    }
    State.ResumeTiming();
    doc.UpdateScrollBarPositions();
  }
  State.counters["boxes"] = double(boxes.size());
  State.counters["bounds"] =
      double(BoundsCalls(boxes) - before) / double(std::max<int64_t>(1, State.iterations()));
  State.SetLabel(std::string(wx ? "wx role" : "main role") +
                 (document ? ", document scrolled" : ", boxes scrolled"));
}
BENCHMARK(BM_ScrollBarPositionUpdate)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1000)  // the recording bars keep every call they were given
    ->Unit(benchmark::kMicrosecond);

}  // namespace
