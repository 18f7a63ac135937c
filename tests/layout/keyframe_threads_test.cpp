// A keyframe animation on the real clock thread while the main thread restyles
// its element again and again, as the layout does (tools/tsan.sh runs this under
// ThreadSanitizer: the clock's step and the style pass share the animation state).
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "canvas/test_canvas.h"
#include "core/system/main_thread.h"
#include "css/keyframes.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

namespace ht {
namespace {

TEST(KeyframeThreads, TheClockStepsWhileTheStylePassReads) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  {
    THtDocument d(&TestCanvasClass(), false, &config);
    // The longhand duration is written by every style pass of the element.
    d.Parse(
        u"<style>@keyframes k { from { width: 10px } 25% { width: 20px } 50% { width: 30px }"
        u" 75% { width: 40px } to { width: 50px } }</style>"
        u"<div id=e style=\"animation: k 80ms linear infinite; animation-duration: 80ms\">x</div>");
    d.ApplyClockResults();  // joins the clock
    TElement* e = nullptr;
    for (THtNode* n = d.NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"e") e = static_cast<TElement*>(n);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(d.AnimationCount(), 1);
    std::set<int32_t> steps;
    int passes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < deadline) {
      e->StyleChanged(false);
      d.CalcStyle();
      ++passes;
      const TCSSAnimation* a = e->BaseStyle()->Animation();
      ASSERT_NE(a, nullptr);
      steps.insert(a->Step);
      EXPECT_EQ(a->Duration, 80);
    }
    // The clock moved the animation on while it was restyled, and it still runs.
    EXPECT_GT(passes, 10);
    EXPECT_GE(steps.size(), 2u);
    EXPECT_EQ(d.AnimationCount(), 1);
    d.DeleteAllAnimations();
  }
  config.Shutdown();
  MainThread::Pump();
}

}  // namespace
}  // namespace ht
