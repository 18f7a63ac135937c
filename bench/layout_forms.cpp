// Hosted form controls on the headless binding's recording controls:
// - one paint's position update (the walk that places every hosted widget)
//   over a page of 250 text inputs and 250 selects, the view scrolled by 1 px
//   each round, in both roles; widgets in the viewport's device pixels do not
//   move below 1 device pixel, and the "moves" counter shows it (those in the
//   content's space never move on scrolling);
// - measuring and drawing the items of an owner-drawn list of 1,000 options,
//   each item a small document of its own, onto a recording canvas.
// Nothing else takes the same road (no peer).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/recording_control.h"
#include "layout/forms/form_elements.h"
#include "layout/paint/paint_recorder.h"

namespace {

using namespace ht;

THtEngineConfig& RecordingConfig(bool Wx) {
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& c = configs[Wx ? 1 : 0];
  if (!c) {
    auto b = std::make_unique<THtHeadlessBinding>(Wx ? WxBindingTraits() : THtBindingTraits());
    b->RecordControls = true;
    c = new THtEngineConfig(std::move(b));
    c->Start();
  }
  return *c;
}

int gHost = 0;

std::unique_ptr<THtDocument> HostedPage(THtEngineConfig& Config, const String& Body) {
  UseTestCanvasClass();
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  doc->Control = &gHost;
  doc->Parse(u"<html><body style=\"margin:0;font-size:16px\">" + Body + u"</body></html>");
  doc->CalcSize(800, 600);
  return doc;
}

void BM_PositionUpdateScrolledOnePixel(benchmark::State& State) {
  const bool wx = State.range(0) != 0;
  THtEngineConfig& config = RecordingConfig(wx);
  String body;
  for (int i = 0; i < 250; ++i)
    body += u"<p><input value=v" + IntToStr(i) + u"> <select><option>a<option>b</select></p>";
  std::unique_ptr<THtDocument> doc = HostedPage(config, body);
  auto& binding = static_cast<THtHeadlessBinding&>(config.Binding());
  doc->UpdateScrollBarPositions();
  int64_t moves = 0;
  for (const THtRecordingControl* c : binding.Made) moves -= c->Moves;
  int32_t top = 0;
  for (auto _ : State) {
    top = 1 - top;
    doc->SetScrollTop(top);
    doc->UpdateScrollBarPositions();
  }
  for (const THtRecordingControl* c : binding.Made) moves += c->Moves;
  State.counters["widgets"] = double(binding.Made.size());
  State.counters["moves"] = double(moves);
  State.SetLabel(wx ? "wx role" : "main role");
  doc.reset();
}
BENCHMARK(BM_PositionUpdateScrolledOnePixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OwnerDrawnList1000Items(benchmark::State& State) {
  THtEngineConfig& config = RecordingConfig(true);
  String body = u"<select id=s size=10 style=\"width:300px\">";
  for (int i = 0; i < 1000; ++i) body += u"<option>Item " + IntToStr(i) + u" <b>bold</b>";
  body += u"</select>";
  std::unique_ptr<THtDocument> doc = HostedPage(config, body);
  THtRecordingControl* list = nullptr;
  for (THtNode* n = doc.get(); n && !list; n = n->NextNode())
    if (auto* s = dynamic_cast<TSelectElement*>(n))
      list = dynamic_cast<THtRecordingControl*>(s->Control());
  if (!list) {
    State.SkipWithError("no list box");
    return;
  }
  for (auto _ : State) {
    list->MeasureItems();
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 300, 30000}, nullptr);
    rec.BeginScene(sc);
    list->DrawItems(rec);
    rec.EndScene();
    benchmark::DoNotOptimize(rec.Lines().size());
  }
  State.counters["items"] = double(list->Items.size());
  doc.reset();
}
BENCHMARK(BM_OwnerDrawnList1000Items)->Unit(benchmark::kMillisecond);

}  // namespace
