#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "canvas/test_canvas.h"
#include "core/system/main_thread.h"
#include "css/keyframes.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/manual_clock.h"

namespace ht {
namespace {

using httest::TManualClock;

// The engine's clock, driven by hand, remembering whom it stepped and repainted.
struct TRecordingThread : TAnimationThread {
  explicit TRecordingThread(TManualClock& C) : TAnimationThread({&C, false}, false) {}
  bool AnimateDoc(TDoc* Doc, int32_t StepTime, bool& NeedPaint) override {
    Stepped.push_back(Doc);
    return TAnimationThread::AnimateDoc(Doc, StepTime, NeedPaint);
  }
  void RepaintDoc(TDoc* Doc) override {
    Repainted.push_back(Doc);
    TAnimationThread::RepaintDoc(Doc);
  }
  std::vector<TDoc*> Stepped, Repainted;
};

struct DocumentAnimationTest : ::testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  TManualClock Clock;
  TRecordingThread* Thread = nullptr;
  std::atomic<float> Value{0};

  void SetUp() override {
    Config.Start();
    auto t = std::make_unique<TRecordingThread>(Clock);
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
  // A float going 0 -> 100 over Ms milliseconds.
  std::unique_ptr<TAnimatedFloat> Float(int32_t Ms, bool Layout) {
    auto a = std::make_unique<TAnimatedFloat>();
    a->Timing = TCSSTiming::tmLinear;
    a->Start(0, 100, Ms, 0, &Value);
    a->NeedRecalc = Layout;
    return a;
  }
  // Adds an animation the way the style pass does, and joins the clock after it.
  static void Add(THtDocument& D, std::unique_ptr<TAbstractAnimation> A) {
    D.AddAnimation(std::move(A));
    D.ApplyClockResults();
  }
  void Pass(int32_t Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
  }
  bool Stepped(const THtDocument* D) const {
    return std::find(Thread->Stepped.begin(), Thread->Stepped.end(), D) != Thread->Stepped.end();
  }
};

TEST_F(DocumentAnimationTest, AnimationRunsUntilItEndsThenTheDocumentLeaves) {
  auto d = NewDoc();
  d->AddAnimation(Float(100, false));
  EXPECT_FALSE(d->SubscribedtoAnimation);  // not while the style pass may hold locks
  d->ApplyClockResults();
  EXPECT_TRUE(d->SubscribedtoAnimation);
  EXPECT_EQ(Thread->DocCount(), 1u);
  Pass(50);
  EXPECT_NEAR(Value.load(), 50.0f, 1.0f);
  EXPECT_TRUE(d->NeedRepaint);
  EXPECT_FALSE(d->NeedRecalc);  // a paint-only change
  Pass(60);
  EXPECT_EQ(Value.load(), 100.0f);
  Pass(10);
  EXPECT_EQ(d->AnimationCount(), 0);
  MainThread::Pump();  // the repaint of the last change
  EXPECT_FALSE(d->NeedRepaint);
  Pass(10);
  EXPECT_FALSE(d->SubscribedtoAnimation);
  EXPECT_EQ(Thread->DocCount(), 0u);
  // The next animation subscribes again.
  Add(*d, Float(100, true));
  EXPECT_EQ(Thread->DocCount(), 1u);
  Pass(20);
  EXPECT_TRUE(d->NeedRecalc);  // a change of layout
}

TEST_F(DocumentAnimationTest, AHiddenDocumentStaysFrozen) {
  auto d = NewDoc();
  Add(*d, Float(100, false));
  d->DocumentVisible = false;
  Pass(50);
  Pass(50);
  EXPECT_EQ(Value.load(), 0.0f);
  EXPECT_EQ(Thread->DocCount(), 1u);
  d->DocumentVisible = true;
  Pass(50);
  EXPECT_GT(Value.load(), 0.0f);
}

TEST_F(DocumentAnimationTest, AFreedDocumentLeavesTheClockAtOnce) {
  auto d = NewDoc();
  Add(*d, Float(1000, false));
  const THtDocument* gone = d.get();
  d.reset();
  Thread->Stepped.clear();
  Pass(10);
  EXPECT_FALSE(Stepped(gone));
}

TEST_F(DocumentAnimationTest, RepaintsQueuedForAFreedDocumentAreDropped) {
  auto kept = NewDoc();
  auto freed = NewDoc();
  int keptPaints = 0, freedPaints = 0;
  kept->OnRepaint = [&](THtDocument*) { ++keptPaints; };
  freed->OnRepaint = [&](THtDocument*) { ++freedPaints; };
  Add(*kept, Float(1000, false));
  Add(*freed, Float(1000, false));
  Pass(10);  // both changed: one repaint pass is queued for the main thread
  const THtDocument* gone = freed.get();
  freed.reset();
  MainThread::Pump();
  EXPECT_EQ(keptPaints, 1);
  EXPECT_EQ(freedPaints, 0);
  EXPECT_EQ(std::count(Thread->Repainted.begin(), Thread->Repainted.end(), gone), 0);
}

TEST_F(DocumentAnimationTest, StyleChangingAnimationRestylesAndRepaints) {
  auto d = NewDoc();
  TElement* p = d->Body()->Element(0);
  ASSERT_TRUE(p->Flags.contains(TElementFlag::efStyleCalculated));
  auto a = Float(1000, false);
  a->Element = p;
  a->ChangeStyle = true;
  Add(*d, std::move(a));
  Pass(10);
  EXPECT_TRUE(d->NeedRepaint);
  int painted = 0;
  d->OnRepaint = [&](THtDocument*) { ++painted; };
  MainThread::Pump();
  EXPECT_EQ(painted, 1);
  EXPECT_TRUE(p->Flags.contains(TElementFlag::efStyleCalculated));
  EXPECT_FALSE(d->Changed);
}

// The real clock thread with documents coming and going. It asserts nothing of its
// own: ThreadSanitizer (tools/tsan.sh) is its judge, which reports a document freed
// while the clock thread still steps its animations; here it only must not crash.
TEST(DocumentAnimationThreads, DocumentsFreedWhileTheClockRuns) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  std::atomic<float> value{0};
  for (int i = 0; i < 20; ++i) {
    THtDocument d(&TestCanvasClass(), false, &config);
    d.Parse(u"<p>x</p>");
    auto a = std::make_unique<TAnimatedFloat>();
    a->Start(0, 100, 1000, 0, &value);
    d.AddAnimation(std::move(a));
    d.ApplyClockResults();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  config.Shutdown();
  MainThread::Pump();
}

// The clock steps a style-changing animation on its own thread while the main
// thread reads and recalculates the element's flags, as a layout does: only the
// main thread may write them (run under TSan too).
TEST(DocumentAnimationThreads, StyleChangesOfTheRunningClockReachTheMainThread) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  std::atomic<float> value{0};
  {
    THtDocument d(&TestCanvasClass(), false, &config);
    d.Parse(u"<p>x</p>");
    TElement* p = d.Body()->Element(0);
    auto a = std::make_unique<TAnimatedFloat>();
    a->Start(0, 100, 5000, 0, &value);
    a->Element = p;
    a->ChangeStyle = true;
    d.AddAnimation(std::move(a));
    d.ApplyClockResults();
    int restyled = 0, reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (restyled < 5 && std::chrono::steady_clock::now() < deadline) {
      reads += p->Flags.contains(TElementFlag::efStyleCalculated);
      if (d.Changed) {
        d.ApplyClockResults();
        if (!p->Flags.contains(TElementFlag::efStyleCalculated)) ++restyled;
        d.CalcStyle();
        EXPECT_TRUE(p->Flags.contains(TElementFlag::efStyleCalculated));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(restyled, 5);
    EXPECT_GT(reads, 0);
    d.DeleteAllAnimations();
  }
  config.Shutdown();
  MainThread::Pump();
}

// The clock in both roles (false: main, true: wxWidgets), the configuration
// inside a library or not; the clock and the binding's posts driven by hand.
struct ClockRoleTest : ::testing::TestWithParam<bool> {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>(GetParam() ? WxBindingTraits()
                                                                         : THtBindingTraits())};
  TManualClock Clock;
  TAnimationThread* Thread = nullptr;
  std::atomic<float> Value{0};
  int Host = 0;  // stands for the hosting window

  THtHeadlessBinding& Binding() { return static_cast<THtHeadlessBinding&>(Config.Binding()); }
  void Start(bool InLibrary) {
    Config.InLibrary = InLibrary;
    Config.Start();
    auto t = std::make_unique<TAnimationThread>(Config.ClockOptions(&Clock), false);
    Thread = t.get();
    Config.SetAnimationThread(std::move(t));
  }
  void TearDown() override {
    MainThread::Pump();
    Binding().Pump();
  }
  std::unique_ptr<THtDocument> NewDoc(int* Paints) {
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Parse(u"<p>x</p>");
    d->NeedRepaint = false;
    d->Control = &Host;
    if (Paints) d->OnRepaint = [Paints](THtDocument*) { ++*Paints; };
    auto a = std::make_unique<TAnimatedFloat>();
    a->Timing = TCSSTiming::tmLinear;
    a->Start(0, 100, 1000, 0, &Value);
    d->AddAnimation(std::move(a));
    d->ApplyClockResults();
    return d;
  }
  void Pass(int32_t Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
  }
};
INSTANTIATE_TEST_SUITE_P(Roles, ClockRoleTest, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Wx" : "Main"; });

TEST_P(ClockRoleTest, AHiddenDocumentStaysSubscribedAndFrozen) {
  Start(false);
  auto d = NewDoc(nullptr);
  d->DocumentVisible = false;
  Pass(50);
  Pass(50);
  EXPECT_EQ(Value.load(), 0.0f);
  EXPECT_TRUE(d->SubscribedtoAnimation);
  EXPECT_EQ(Thread->DocCount(), 1u);
}

TEST_P(ClockRoleTest, APagedDocumentIsNeverStepped) {
  Start(false);
  int paints = 0;
  auto d = NewDoc(&paints);
  d->Paged = true;
  Pass(50);
  Pass(50);
  MainThread::Pump();
  EXPECT_EQ(Value.load(), 0.0f);
  EXPECT_FALSE(d->NeedRepaint);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(d->AnimationCount(), 1);
}

// Inside a library nothing is laid out or painted on the clock thread: the wx role
// posts one repaint pass per step and document through the binding, the main role
// leaves the repaint to the host.
TEST_P(ClockRoleTest, InsideALibraryEachStepPostsOneRepaint) {
  Start(true);
  int paints = 0, unhosted = 0;
  auto d = NewDoc(&paints);
  auto without = NewDoc(&unhosted);
  without->Control = nullptr;
  Pass(10);
  Pass(10);
  Pass(10);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(MainThread::Pump(), 0);
  const bool posts = GetParam();
  EXPECT_EQ(Binding().Pending(), posts ? 3 : 0);
  EXPECT_EQ(Binding().Pump(), posts ? 3 : 0);
  EXPECT_EQ(paints, posts ? 3 : 0);
  EXPECT_EQ(unhosted, 0);
  if (posts) {
    EXPECT_FALSE(d->NeedRepaint);
  } else {
    EXPECT_TRUE(d->NeedRepaint);
  }
}

TEST_P(ClockRoleTest, ADocumentFreedBeforeThePumpGetsNoRepaint) {
  Start(true);
  int kept = 0, freed = 0;
  auto a = NewDoc(&kept);
  auto b = NewDoc(&freed);
  Pass(10);
  b.reset();
  Binding().Pump();
  EXPECT_EQ(kept, GetParam() ? 1 : 0);
  EXPECT_EQ(freed, 0);
}

// The running clock inside a library posting while the main thread pumps and
// frees documents (ThreadSanitizer and AddressSanitizer are the judges).
TEST_P(ClockRoleTest, PostsOfTheRunningClockInsideALibrary) {
  Config.InLibrary = true;
  Config.Start();
  int paints = 0;
  for (int i = 0; i < 10; ++i) {
    auto d = NewDoc(&paints);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (GetParam() && Binding().Pending() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (i % 2) Binding().Pump();
    d.reset();
    Binding().Pump();
  }
  if (GetParam()) {
    EXPECT_GE(paints, 5);
  }
  Config.Shutdown();
  Binding().Pump();
}

}  // namespace
}  // namespace ht
