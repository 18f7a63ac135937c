#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "canvas/test_canvas.h"
#include "core/system/main_thread.h"
#include "layout/animation_thread.h"
#include "layout/element.h"
#include "layout/element_events.h"
#include "layout/engine_config.h"

namespace ht {
namespace {

struct TManualClock : IAnimationClock {
  int64_t Now = 0;
  int64_t Counter() override { return Now; }
  int64_t Frequency() override { return 1000; }
};

struct AnimationEndTest : ::testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  TManualClock Clock;
  TAnimationThread* Thread = nullptr;
  std::atomic<float> Value{0}, Other{0};

  void SetUp() override {
    Config.Start();
    auto t = std::make_unique<TAnimationThread>(TAnimationThreadOptions{&Clock, false}, false);
    Thread = t.get();
    Config.SetAnimationThread(std::move(t));
    MainThread::Pump();
  }
  void TearDown() override { MainThread::Pump(); }

  std::unique_ptr<THtDocument> NewDoc() {
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Parse(u"<p>x</p>");
    d->NeedRepaint = false;
    d->NeedRecalc = false;
    return d;
  }
  std::unique_ptr<TAnimatedFloat> Float(int32_t Ms, bool Layout, std::atomic<float>* To,
                                        TElement* E = nullptr) {
    auto a = std::make_unique<TAnimatedFloat>();
    a->Timing = TCSSTiming::tmLinear;
    a->Start(0, 100, Ms, 0, To);
    a->NeedRecalc = Layout;
    a->Element = E;
    return a;
  }
  void Pass(int32_t Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
  }
  static int Ends(THtDocument& D) {
    std::lock_guard<std::recursive_mutex> g(D.EventLock);
    return int(std::count_if(D.ElementEvents.begin(), D.ElementEvents.end(),
                             [](const THtElementEvent& e) { return e.Event == u"transitionend"; }));
  }
};

TEST_F(AnimationEndTest, FinishedAnimationFiresOnAnimationEndAndQueuesOneTransitionEnd) {
  auto d = NewDoc();
  TElement* p = d->Body()->Element(0);
  std::vector<TAbstractAnimation*> ended;
  std::thread::id endThread;
  d->OnAnimationEnd = [&](THtDocument* Sender, TAbstractAnimation* A) {
    EXPECT_EQ(Sender, d.get());
    ended.push_back(A);
    endThread = std::this_thread::get_id();
  };
  auto a = Float(20, false, &Value, p);
  TAbstractAnimation* raw = a.get();
  d->AddAnimation(std::move(a));
  d->ApplyClockResults();
  Pass(10);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(Ends(*d), 0);
  for (int i = 0; i < 4; ++i) Pass(10);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], raw);
  EXPECT_EQ(Ends(*d), 1);
  EXPECT_EQ(d->AnimationCount(), 0);
  {
    std::lock_guard<std::recursive_mutex> g(d->EventLock);
    EXPECT_EQ(d->ElementEvents[0].Element, p);
  }
}

// An animator that waits two steps without producing a value, then ends (a
// transition whose last value was already shown).
struct TQuietEnd : TAbstractAnimation {
  int32_t Steps = 0;
  bool Active() const override { return Steps < 2; }
  bool NextStep(int32_t) override {
    ++Steps;
    return false;
  }
};

// An animator that needs a layout and ends in a step where it produces no new
// value asks for the layout all the same, beside one that only repaints.
TEST_F(AnimationEndTest, FinishingLayoutAnimationStillRequestsLayout) {
  auto d = NewDoc();
  auto q = std::make_unique<TQuietEnd>();
  q->NeedRecalc = true;
  d->AddAnimation(std::move(q));
  d->AddAnimation(Float(1000, false, &Other));
  d->ApplyClockResults();
  Pass(10);
  EXPECT_EQ(d->AnimationCount(), 2);
  EXPECT_FALSE(d->NeedRecalc);
  d->NeedRepaint = false;
  Pass(10);  // the quiet one ends
  EXPECT_EQ(d->AnimationCount(), 1);
  EXPECT_TRUE(d->NeedRecalc);
  EXPECT_TRUE(d->NeedRepaint);
}

TEST_F(AnimationEndTest, PaintOnlyChangeKeepsTheLayout) {
  auto d = NewDoc();
  d->AddAnimation(Float(100, false, &Value));
  d->ApplyClockResults();
  Pass(10);
  EXPECT_TRUE(d->NeedRepaint);
  EXPECT_FALSE(d->NeedRecalc);
}

TEST_F(AnimationEndTest, NewDocumentContentDropsAnimationsWithoutEndEvents) {
  auto d = NewDoc();
  int ended = 0;
  d->OnAnimationEnd = [&](THtDocument*, TAbstractAnimation*) { ++ended; };
  TElement* p = d->Body()->Element(0);
  d->AddAnimation(Float(1000, true, &Value, p));
  d->AddAnimation(Float(1000, false, &Other));
  d->ApplyClockResults();
  Pass(10);
  d->SetOuterHTML(u"<html><body><p>y</p></body></html>");
  EXPECT_EQ(d->AnimationCount(), 0);
  Pass(10);
  Pass(10);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Ends(*d), 0);
}

// Documents with running transitions made and freed while the real clock runs
// (ASan and TSan builds run it too).
TEST(AnimationEndThreads, ManyDocumentsWithAnimationsUnderTheRealClock) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  std::atomic<float> value{0};
  std::atomic<int> ended{0};
  for (int i = 0; i < 1000; ++i) {
    THtDocument d(&TestCanvasClass(), false, &config);
    d.Parse(u"<style>@keyframes k{from{color:red}to{color:blue}} p{animation:k 5ms infinite}"
            u"</style><p>x</p>");
    d.CalcSize(200, 100);
    d.OnAnimationEnd = [&](THtDocument*, TAbstractAnimation*) { ++ended; };
    auto a = std::make_unique<TAnimatedFloat>();
    a->Start(0, 100, 1 + i % 7, 0, &value);
    a->Element = d.Body()->Element(0);
    d.AddAnimation(std::move(a));
    d.ApplyClockResults();
    if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(12));
    MainThread::Pump();
  }
  config.Shutdown();
  MainThread::Pump();
  EXPECT_GT(ended.load(), 0);
}

}  // namespace
}  // namespace ht
