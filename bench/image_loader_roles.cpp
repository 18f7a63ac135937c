// The background loader in both engine roles: a document shown in a host queues
// 500 pictures whose handler holds each as a data URL's Base64 text, which the
// loader delivers through the document's OnGetImage (decoded on the loader
// thread; data URLs named in markup load at once, never queued); timed from the first
// request until every picture is in and, in the wx role, the repaint posted per
// picture has run on this thread (the headless binding's Pump). Argument 0: the
// main role; 1: the wx role, whose posts are the only extra work and should keep
// it within 5 % of the main role.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/encoding/base64.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"

namespace {

using namespace ht;

constexpr int kPictures = 500;

// A 1 x 1 PNG.
constexpr const char16_t* kPng =
    u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
    u"M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

void BM_LoaderDeliversDataUrlPictures(benchmark::State& state) {
  const bool wx = state.range(0) == 1;
  auto* binding = new THtHeadlessBinding(wx ? WxBindingTraits() : THtBindingTraits());
  THtEngineConfig config{std::unique_ptr<IHtBinding>(binding)};
  config.Start();
  std::vector<String> urls;
  for (int i = 0; i < kPictures; ++i)
    urls.push_back(u"picture" + Utf8ToString(std::to_string(i)) + u".png");
  int host = 0;
  int64_t posts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &config);
    doc->Control = &host;
    doc->BackgroundImageLoading = true;
    doc->OnGetImage = [](THtDocument*, StringView, TElement*) { return Base64DecodetoBytes(kPng); };
    doc->OnRepaint = [](THtDocument*) {};
    state.ResumeTiming();
    for (const String& u : urls) doc->GetImage(u);
    while (!doc->AllImagesLoaded()) {
      posts += binding->Pump();
      std::this_thread::yield();
    }
    posts += binding->Pump();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["posts"] = benchmark::Counter(double(posts), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kPictures);
  config.StopThreads();
}
BENCHMARK(BM_LoaderDeliversDataUrlPictures)
    ->ArgName("wx")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
