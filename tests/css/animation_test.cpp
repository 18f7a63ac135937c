#include "css/animation.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/system/main_thread.h"
#include "css/cascade.h"
#include "css/keyframes.h"

using namespace ht;
using namespace std::chrono_literals;

namespace {

// Independent model of the easing curves, in double precision and written from
// the curve definitions rather than the engine's code.
double ModelEasing(double t, double b, double c, double d, TCSSTiming timing) {
  const double x = t / d;  // progress 0..1
  switch (timing) {
    case TCSSTiming::tmEase:  // quadratic in, then quadratic out
      return x < 0.5 ? b + c * 2 * x * x : b + c * (1 - 2 * (1 - x) * (1 - x));
    case TCSSTiming::tmEaseIn:
      return b + c * x * x;
    case TCSSTiming::tmEaseOut:
      return b + c * (1 - (1 - x) * (1 - x));
    case TCSSTiming::tmEaseInOut:  // cubic in, then cubic out
      return x < 0.5 ? b + c * 4 * x * x * x : b + c * (1 - 4 * std::pow(1 - x, 3));
    default:
      return b + c * x;
  }
}

}  // namespace

TEST(Animation, EasingAgreesWithModel) {
  for (TCSSTiming t : {TCSSTiming::tmEase, TCSSTiming::tmEaseIn, TCSSTiming::tmEaseOut,
                       TCSSTiming::tmEaseInOut, TCSSTiming::tmLinear})
    for (double time : {0.0, 10.0, 25.0, 49.0, 50.0, 51.0, 75.0, 99.0, 100.0})
      EXPECT_NEAR(EasingValue(float(time), 20, 80, 100, t), ModelEasing(time, 20, 80, 100, t), 1e-3)
          << int(t) << " at " << time;
}

TEST(Animation, MulDivRoundsHalfAway) {
  EXPECT_EQ(MulDiv(255, 50, 100), 128);
  EXPECT_EQ(MulDiv(-255, 50, 100), -128);
  EXPECT_EQ(MulDiv(10, 1, 3), 3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Animation, FloatValue) {
  std::atomic<float> v{0};
  TAnimatedFloat f;
  f.Timing = TCSSTiming::tmLinear;
  f.Start(0, 100, 200, 0, &v);
  EXPECT_TRUE(f.Active());
  EXPECT_TRUE(f.NextStep(50));
  EXPECT_FLOAT_EQ(v, 25);
  EXPECT_FLOAT_EQ(f.Position, 0.25f);
  f.SetValue(99.6f);
  EXPECT_FLOAT_EQ(v, 100);
  f.SetValue(99.5f);
  EXPECT_FLOAT_EQ(v, 99.5f);
  EXPECT_TRUE(f.NextStep(200));
  EXPECT_FLOAT_EQ(v, 100);
  EXPECT_FALSE(f.Active());
  EXPECT_FALSE(f.NextStep(10));
  EXPECT_EQ(f.AsString(), u"from 0.00 to 100.00, time 200");

  TAnimatedFloat same;
  same.Start(10, 10.000001f, 500, 0, &v);
  EXPECT_FALSE(same.Active());
  EXPECT_FLOAT_EQ(v, 10.000001f);

  TAnimatedFloat none;  // without a target only the position moves
  none.Timing = TCSSTiming::tmLinear;
  none.Start(0, 1, 100, 0, nullptr);
  EXPECT_TRUE(none.NextStep(100));
  EXPECT_FALSE(none.Active());
}

TEST(Animation, FloatDelay) {
  std::atomic<float> v{0};
  TAnimatedFloat f;
  f.Timing = TCSSTiming::tmLinear;
  f.Start(0, 100, 100, 30, &v);
  EXPECT_FALSE(f.NextStep(20));
  EXPECT_EQ(f.Delay, 10);
  EXPECT_TRUE(f.NextStep(20));
  EXPECT_EQ(f.TimeSum, 10);
  EXPECT_FLOAT_EQ(v, 10);
}

TEST(Animation, ColorValue) {
  std::atomic<uint32_t> c{0};
  TAnimatedColor a;
  a.Start(0xFFFF0000u, 0x00FF0000u, 100, 0, &c);
  EXPECT_TRUE(a.NextStep(50));
  EXPECT_EQ(c >> 24, 127u);
  EXPECT_EQ((c >> 16) & 0xFF, 255u);
  EXPECT_EQ(c & 0xFFFF, 0u);
  EXPECT_TRUE(a.NextStep(50));
  EXPECT_EQ(c, 0x00FF0000u);
  EXPECT_FALSE(a.Active());

  // Shorter than one step: the end colour at once, even with a delay.
  TAnimatedColor quick;
  quick.Start(0xFF000000u, 0xFFFFFFFFu, 5, 40, &c);
  EXPECT_TRUE(quick.NextStep(10));
  EXPECT_EQ(c, 0xFFFFFFFFu);

  // Opaque black to opaque white, half way: grey.
  TAnimatedColor grey;
  grey.Start(0xFF000000u, 0xFFFFFFFFu, 100, 0, &c);
  grey.NextStep(50);
  EXPECT_EQ(c, 0xFF808080u);
}

namespace {

class TFakeClock final : public IAnimationClock {
 public:
  int64_t Now = 1000000;
  int64_t Counter() override { return Now; }
  int64_t Frequency() override { return 1000000; }  // microseconds
  void AdvanceMs(int64_t ms) { Now += ms * 1000; }
};

class TTestThread final : public TBaseAnimationThread {
 public:
  using TBaseAnimationThread::TBaseAnimationThread;
  ~TTestThread() override {
    Terminate();
    WaitFor();
  }
  std::vector<int32_t> Steps;
  bool Keep = true;
  bool Repaint = false;
  std::atomic<int> Repaints{0};
  std::function<void(int32_t)> OnAnimate;

 protected:
  bool AnimateDoc(TDoc*, int32_t StepTime, bool& NeedRepaint) override {
    Steps.push_back(StepTime);
    if (OnAnimate) OnAnimate(StepTime);
    if (Repaint) NeedRepaint = true;
    return Keep;
  }
  void RepaintDoc(TDoc*) override { ++Repaints; }
};

struct TProcCounter {
  std::vector<int32_t> Calls;
  void Tick(int32_t StepTime) { Calls.push_back(StepTime); }
  void Throw(int32_t StepTime) {
    Calls.push_back(StepTime);
    throw std::runtime_error("boom");
  }
};

}  // namespace

TEST(AnimationThread, ElapsedTimePassedOn) {
  TFakeClock clock;
  TTestThread t({.Clock = &clock});
  TStyledHTMLNode doc;
  TProcCounter p;
  t.RegisterDoc(&doc);
  t.RegisterDoc(&doc);  // a second add is ignored
  t.Subscribe(TAnimationProc::Of<TProcCounter, &TProcCounter::Tick>(&p));
  for (int ms : {37, 4, 0}) {
    clock.AdvanceMs(ms);
    t.Cycle();
  }
  EXPECT_EQ(t.Steps, (std::vector<int32_t>{37, 4, 1}));
  EXPECT_EQ(p.Calls, (std::vector<int32_t>{37, 10, 10}));
  // While disabled nothing runs and the pause is seen afterwards.
  t.Disabled = true;
  clock.AdvanceMs(25);
  t.Cycle();
  EXPECT_EQ(t.Steps.size(), 3u);
  t.Disabled = false;
  clock.AdvanceMs(5);
  t.Cycle();
  EXPECT_EQ(t.Steps.back(), 30);
}

TEST(AnimationThread, RegistrationAndSubscriptions) {
  TFakeClock clock;
  TTestThread t({.Clock = &clock});
  TStyledHTMLNode doc;
  t.RegisterDoc(&doc);
  t.UnregisterDoc(&doc);
  t.RegisterDoc(&doc);
  t.Cycle();
  EXPECT_EQ(t.DocCount(), 1u);
  t.UnregisterDoc(&doc);
  t.Cycle();
  EXPECT_EQ(t.DocCount(), 0u);
  EXPECT_EQ(t.Steps.size(), 1u);
  // A document with nothing left to animate is dropped.
  t.Keep = false;
  t.RegisterDoc(&doc);
  t.Cycle();
  EXPECT_EQ(t.DocCount(), 0u);

  TProcCounter good, bad;
  const auto g = TAnimationProc::Of<TProcCounter, &TProcCounter::Tick>(&good);
  t.Subscribe(g);
  t.Subscribe(g);  // twice: runs twice per cycle
  t.Subscribe(TAnimationProc::Of<TProcCounter, &TProcCounter::Throw>(&bad));
  t.Cycle();
  t.Cycle();
  EXPECT_EQ(bad.Calls.size(), 1u);  // called once, then dropped
  EXPECT_EQ(good.Calls.size(), 4u);
  t.Unsubscribe(g);
  t.Cycle();
  EXPECT_EQ(good.Calls.size(), 5u);
  EXPECT_EQ(t.ProcCount(), 1u);
}

TEST(AnimationThread, RepaintGoesToMainThread) {
  TFakeClock clock;
  TStyledHTMLNode doc;
  {
    TTestThread t({.Clock = &clock});
    t.Repaint = true;
    t.RegisterDoc(&doc);
    t.Cycle();
    EXPECT_EQ(t.Repaints, 0);
    MainThread::Pump();
    EXPECT_EQ(t.Repaints, 1);
    t.Cycle();
  }
  MainThread::Pump();  // a pass queued by a thread already gone does nothing
  TTestThread lib({.Clock = &clock, .InLibrary = true});
  lib.Repaint = true;
  lib.RegisterDoc(&doc);
  lib.Cycle();
  EXPECT_EQ(lib.Repaints, 1);
}

namespace {

std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream f(e.path() / "comm");
    std::string s;
    std::getline(f, s);
    names.push_back(s);
  }
  return names;
}

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

TEST(AnimationThread, RunsNamedIdlesAndStops) {
  auto t = std::make_unique<TTestThread>();
  t->Start();
  // The bounds below leave room for a loaded machine (tests run side by side):
  // they tell an idle thread from one that spins or ignores Terminate.
  bool named = false;
  for (int i = 0; i < 500 && !named; ++i) {
    const auto names = ThreadNames();
    named = std::find(names.begin(), names.end(), "HTAnimation") != names.end();
    if (!named) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(named);
  const double cpu0 = ProcessCpuMs();
  std::this_thread::sleep_for(500ms);
  EXPECT_LT(ProcessCpuMs() - cpu0, 150.0);  // about 50 wake-ups, nearly nothing each; spinning takes 500
  const auto t0 = std::chrono::steady_clock::now();
  t->Terminate();
  t->WaitFor();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  t.reset();
  // A joined thread can still be listed for a moment while the system reaps it.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    const auto after = ThreadNames();
    gone = std::find(after.begin(), after.end(), "HTAnimation") == after.end();
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
}

// The animation thread writes a running transition while the style pass reads it.
TEST(AnimationThread, TransitionValueSharedWithStylePass) {
  TStyledHTMLNode root;
  root.Parse(u"<span style='opacity:0'>x</span>");
  CalcTreeStyles(&root, nullptr);
  auto* span = static_cast<TStyledHTMLNode*>(root.NextNode());
  TBaseElementStyle& s = *span->BaseStyle();
  s.EnsureTransitions().clear();
  auto owned = std::make_unique<TCSSTransition>();
  TCSSTransition& tr = *owned;
  tr.Prop = FindCSSProp(u"opacity");
  (*s.Transitions())[u"opacity"] = std::move(owned);
  TAnimatedFloat value;
  value.Timing = TCSSTiming::tmLinear;
  value.Start(0, 1, 60, 0, &tr.Value);
  tr.Running = true;

  TTestThread t;
  std::atomic<bool> done{false};
  t.OnAnimate = [&](int32_t step) {
    if (!value.Active()) return;
    value.NextStep(step);
    if (!value.Active()) {
      tr.Running = false;
      done = true;
    }
  };
  t.RegisterDoc(span);
  t.Start();
  float last = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    // Only a read made while the transition runs throughout gives its value: once it
    // stops, the style's own opacity shows again.
    float f = 0;
    const bool before = tr.Running;
    if (s.GetNumberProp(TCSSProperty::cspOpacity, f, false, true) && before && tr.Running) {
      EXPECT_GE(f + 1e-6f, last);
      last = f;
    }
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(done);
  t.Terminate();
  t.WaitFor();
  EXPECT_FLOAT_EQ(tr.Value, 1);
  float f = -1;
  ASSERT_TRUE(s.GetNumberProp(TCSSProperty::cspOpacity, f, false, true));
  EXPECT_FLOAT_EQ(f, 0);  // finished: the declared value again
}
