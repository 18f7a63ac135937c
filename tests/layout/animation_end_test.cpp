#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/system/main_thread.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/engine_config.h"
#include "layout/manual_clock.h"

namespace ht {
namespace {

using httest::TManualClock;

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

// CSS transitions started by the style pass and stepped by the clock: a colour
// only repaints (the cached picture is dropped), a width also asks for a layout
// (the cached picture is left to the layout).
TEST_F(AnimationEndTest, CssTransitionsAskForWhatTheyChange) {
  struct TCase {
    const char16_t* From;
    const char16_t* To;
    bool Layout;
  };
  for (const TCase& c : {TCase{u"color: red; transition: color 100ms linear",
                               u"color: blue; transition: color 100ms linear", false},
                         TCase{u"width: 10px; transition: width 100ms linear",
                               u"width: 50px; transition: width 100ms linear", true}}) {
    SCOPED_TRACE(StringToUtf8(c.From));
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Parse(u"<p id=e style=\"" + String(c.From) + u"\">x</p>");
    d->CalcSize(200, 100);
    TElement* e = d->Body()->Element(0);
    e->SetAttribute(u"style", c.To);
    e->StyleChanged(false);
    d->CalcStyle();
    ASSERT_EQ(d->AnimationCount(), 1);
    d->ApplyClockResults();
    ASSERT_TRUE(d->SubscribedtoAnimation);
    d->Surface().Cached = true;
    d->fCacheReady = true;
    d->Surface().NeedCacheUpdate = false;
    d->NeedRepaint = d->NeedRecalc = false;
    Pass(50);
    EXPECT_TRUE(d->NeedRepaint);
    EXPECT_EQ(d->NeedRecalc, c.Layout);
    d->ApplyClockResults();  // what the main thread does before painting
    EXPECT_EQ(d->fCacheReady, c.Layout);
    EXPECT_EQ(d->Surface().NeedCacheUpdate, !c.Layout);
    d->Surface().Cached = false;
  }
}

// A picture that says it is animated and counts the frame steps it is given.
struct TCountingAnimatedImage : THtImage {
  std::atomic<int> Steps{0};
  TCountingAnimatedImage() {
    Animated = true;
    Loaded = true;
    LoadState = 2;
    Format = ifGIF;
    Width = Height = 10;
  }
  bool NextFrame(int32_t) override {
    ++Steps;
    return true;
  }
};

// An animated picture is stepped while a paint finds it in view; scrolled out of
// view, the next paint clears the mark and the document leaves the clock.
TEST_F(AnimationEndTest, AnimatedPictureScrolledOutOfViewStopsBeingStepped) {
  UseTestCanvasClass();
  auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  TCountingAnimatedImage* gif = nullptr;
  d->OnGetImageObject = [&](THtDocument*, StringView Url, TElement*) -> std::unique_ptr<THtImage> {
    if (Url != u"a.gif") return nullptr;
    auto im = std::make_unique<TCountingAnimatedImage>();
    gif = im.get();
    return im;
  };
  d->Parse(
      u"<body style='margin:0'><img src='a.gif' style='width:10px;height:10px;display:block'>"
      u"<div style='height:2000px'></div></body>");
  d->CalcSize(100, 100);
  int native = 0;
  d->Draw(&native, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, 0, 0);
  ASSERT_NE(gif, nullptr);
  ASSERT_TRUE(d->HasAnimatedImages);
  ASSERT_TRUE(d->SubscribedtoAnimation);
  Pass(10);
  Pass(10);
  EXPECT_EQ(gif->Steps.load(), 2);
  MainThread::Pump();
  // Scrolled down by 500 px: the picture is above the view.
  d->Draw(&native, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -500, 0);
  EXPECT_FALSE(d->HasAnimatedImages);
  d->NeedRepaint = false;
  Pass(10);
  EXPECT_FALSE(d->SubscribedtoAnimation);
  EXPECT_EQ(Thread->DocCount(), 0u);
  Pass(10);
  Pass(10);
  EXPECT_EQ(gif->Steps.load(), 2);
  // Back in view, it is stepped again.
  d->Draw(&native, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, 0, 0);
  EXPECT_TRUE(d->SubscribedtoAnimation);
  Pass(10);
  EXPECT_EQ(gif->Steps.load(), 3);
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
    d.Parse(
        u"<style>@keyframes k{from{color:red}to{color:blue}} p{animation:k 5ms infinite}"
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
