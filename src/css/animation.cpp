/*
 * Steps animated floats, colours and style animations by elapsed milliseconds, and runs the
 * background thread that drives them. An animated value is set up by its Start, then moved by
 * NextStep, which uses up the delay and hands the summed time to StepValue; the result goes to an
 * atomic target. The thread's Execute repeats Cycle, which animates the registered documents,
 * calls the subscribed procedures and asks for a repaint if needed. Removals from either list are
 * queued and carried out by the next Cycle under that list's own lock.
 */
#include "css/animation.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/system/main_thread.h"
#include "css/keyframes.h"
#include "css/styled_node.h"

namespace ht {

// Takes time t of d and returns b at t = 0, b + c at t = d. tmEase joins two parabolas at half
// time: t = 75 of 100 gives u = 1.5, then 0.5, and so b + 0.875c.
float EasingValue(float t, float b, float c, float d, TCSSTiming Timing) {
  switch (Timing) {
    case TCSSTiming::tmEase: {
      float u = t / (d / 2);
      if (u < 1) return c / 2 * u * u + b;
      u -= 1;
      return -c / 2 * (u * (u - 2) - 1) + b;
    }
    case TCSSTiming::tmEaseIn: {
      const float u = t / d;
      return c * u * u + b;
    }
    case TCSSTiming::tmEaseOut: {
      const float u = t / d;
      return -c * u * (u - 2) + b;
    }
    case TCSSTiming::tmEaseInOut: {
      float u = t / (d / 2);
      if (u < 1) return c / 2 * u * u * u + b;
      u -= 2;
      return c / 2 * (u * u * u + 2) + b;
    }
    default:
      return c * t / d + b;
  }
}

// Computes a * b / c in 64 bits, halves rounded away from zero: MulDiv(-5, 1, 2) is -3. A zero c
// or a result outside int32_t gives -1, which a caller cannot tell from a true -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t n = int64_t(a) * b;
  const bool negative = (n < 0) != (c < 0);
  const int64_t an = n < 0 ? -n : n;
  const int64_t ac = c < 0 ? -int64_t(c) : c;
  const int64_t q = (an + ac / 2) / ac;
  const int64_t r = negative ? -q : q;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return int32_t(r);
}

// --- animated values

bool TAnimatedProperty::Active() const {
  return std::fabs(Position - 1) > 0.0001f;
}

void TAnimatedFloat::Start(float AStartValue, float AEndValue, int32_t Time, int32_t ADelay,
                           std::atomic<float>* AValue) {
  StartValue = AStartValue;
  EndValue = AEndValue;
  Delay = StartDelay = ADelay;
  Value = AValue;
  // Equal ends finish at once; the run would have nothing to show.
  if (std::fabs(AEndValue - AStartValue) < 0.00001f) {
    SetValue(AEndValue);
    Position = 1;
    return;
  }
  AllTime = Time;
  SetValue(AStartValue);
  Position = 0;
  TimeSum = 0;
  if (ADelay == 0) StepValue(0);
}

void TAnimatedFloat::SetValue(float X) {
  // Within 1/200 of the span the value snaps to EndValue: from 0 to 100, 99.6 is stored as 100.
  // StartValue and EndValue must therefore be set before the first call.
  if (std::fabs(StartValue - EndValue) / 200 > std::fabs(X - EndValue)) X = EndValue;
  if (Value) Value->store(X);
}

bool TAnimatedFloat::StepValue(int32_t Elapsed) {
  // This test also keeps the division below from a zero AllTime.
  if (Elapsed >= AllTime) {
    SetValue(EndValue);
    Position = 1;
  } else {
    // Position is the plain share of time passed; easing bends only the stored value.
    Position = std::min(1.0f, float(Elapsed) / float(AllTime));
    SetValue(EasingValue(Position * 100, StartValue, EndValue - StartValue, 100, Timing));
  }
  return true;
}

bool TAnimatedFloat::NextStep(int32_t StepTime) {
  if (!Active()) return false;
  if (Delay > 0) {
    Delay -= StepTime;
    if (Delay > 0) return false;
    // Time beyond the delay counts towards the run: a delay of 30 and a step of 50 start it at 20.
    if (Delay < 0) {
      TimeSum = -Delay;
      Delay = 0;
    }
  } else {
    TimeSum += StepTime;
  }
  return StepValue(TimeSum);
}

String TAnimatedFloat::AsString() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "from %.2f to %.2f, time %d", double(StartValue), double(EndValue),
                AllTime);
  return AsciiToString(buf);
}

void TAnimatedColor::Start(uint32_t AStartValue, uint32_t AEndValue, int32_t Time, int32_t ADelay,
                           std::atomic<uint32_t>* AValue) {
  StartValue = AStartValue;
  EndValue = AEndValue;
  LastValue = AStartValue;
  AllTime = Time;
  Delay = StartDelay = ADelay;
  Value = AValue;
  SetValue(AStartValue);
  Position = 0;
  TimeSum = 0;
  // Without a delay the first colour shown is that of 10 ms, so a Time of 10 or less ends here.
  if (ADelay == 0) StepValue(10);
}

void TAnimatedColor::SetValue(uint32_t X) {
  if (Value) Value->store(X);
  LastValue = X;
}

bool TAnimatedColor::StepValue(int32_t Elapsed) {
  if (AllTime <= 0 || Elapsed >= AllTime) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  Position = std::min(1.0f, float(Elapsed) / float(AllTime));
  // Rounding to float can reach 1 early: 16777216 of 16777217 does.
  if (Position >= 1) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  const int32_t sa = int32_t(StartValue >> 24), ea = int32_t(EndValue >> 24);
  const int32_t alpha = (sa - MulDiv(sa - ea, Elapsed, AllTime)) & 0xFF;
  // With alpha 0 the division by alpha below would make MulDiv return -1, masked to 255.
  if (alpha == 0 || alpha == 1) {
    SetValue(uint32_t(alpha) << 24);
    return true;
  }
  uint32_t result = uint32_t(alpha) << 24;
  // Channels are blended multiplied by their alpha, then divided by the new one, so a transparent
  // end does not tint the result. Halfway from 0x00000000 to 0xFFFF0000 alpha is 128, the
  // multiplied red 128, and the colour 0x80FF0000.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t ps = MulDiv(int32_t((StartValue >> shift) & 0xFF), sa, 255);
    const int32_t pe = MulDiv(int32_t((EndValue >> shift) & 0xFF), ea, 255);
    const int32_t ch = MulDiv(ps - MulDiv(ps - pe, Elapsed, AllTime), 255, alpha) & 0xFF;
    result |= uint32_t(ch) << shift;
  }
  SetValue(result);
  return true;
}

bool TAnimatedColor::NextStep(int32_t StepTime) {
  if (!Active()) return false;
  // A step longer than the whole run goes straight to the end colour.
  if (StepTime > 0 && AllTime / StepTime == 0) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  if (Delay > 0) {
    Delay -= StepTime;
    if (Delay > 0) return false;
    if (Delay < 0) {
      TimeSum = -Delay;
      Delay = 0;
    }
  } else {
    TimeSum += StepTime;
  }
  return StepValue(TimeSum);
}

// Looked up anew on each call, so a replaced style is followed; null without an element or a
// style.
TCSSAnimation* TAnimatedElement::StyleAnimation() const {
  const TBaseElementStyle* s = Element ? Element->BaseStyle() : nullptr;
  return s ? s->Animation() : nullptr;
}

bool TAnimatedElement::Active() const {
  const TCSSAnimation* a = StyleAnimation();
  return a && a->InUse && a->Iterations != 0;
}

bool TAnimatedElement::NextStep(int32_t StepTime) {
  TCSSAnimation* a = StyleAnimation();
  return a ? a->NextStep(StepTime) : false;
}

// --- the clock

namespace {

class TSteadyClock final : public IAnimationClock {
 public:
  int64_t Counter() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t Frequency() override { return 1000000000; }
};

}  // namespace

TBaseAnimationThread::TBaseAnimationThread(TAnimationThreadOptions Options)
    : FClock(Options.Clock), FInLibrary(Options.InLibrary) {
  if (!FClock) {
    FOwnClock = std::make_unique<TSteadyClock>();
    FClock = FOwnClock.get();
  }
  // Clock counts per millisecond, at least 1 because Cycle divides by it.
  FQPFrequency = std::max<int64_t>(1, FClock->Frequency() / 1000);
  FLast = FClock->Counter();
  FAlive = std::make_shared<TBaseAnimationThread*>(this);
}

TBaseAnimationThread::~TBaseAnimationThread() {
  FAlive.reset();
  Terminate();
  WaitFor();
}

void TBaseAnimationThread::Start() {
  if (FThread.joinable() || FTerminated) return;
  // Time between construction and Start must not count as elapsed.
  FLast = FClock->Counter();
  FThread = std::thread([this] { Execute(); });
}

void TBaseAnimationThread::Terminate() {
  {
    // Setting the flag under FSleepLock keeps it from falling between Execute's check and its
    // wait, where the wake-up would be lost.
    std::lock_guard g(FSleepLock);
    FTerminated = true;
  }
  FSleep.notify_all();
}

void TBaseAnimationThread::WaitFor() {
  // A thread cannot join itself, so a call from the animation thread returns at once.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TBaseAnimationThread::RegisterDoc(TDoc* Doc) {
  std::lock_guard g(FDocsLock);
  // Cancels a removal still queued, or the next Cycle would drop the document just registered.
  std::erase(FUnr, Doc);
  if (std::find(FDocs.begin(), FDocs.end(), Doc) == FDocs.end()) FDocs.push_back(Doc);
}

// Waits for FDocsLock, which is held while documents are animated or repainted on another thread.
// Afterwards Doc is skipped, though DocCount includes it until the next Cycle.
void TBaseAnimationThread::UnregisterDoc(TDoc* Doc) {
  std::lock_guard g(FDocsLock);
  FUnr.push_back(Doc);
}

void TBaseAnimationThread::Subscribe(TAnimationProc Proc) {
  std::lock_guard g(FProcsLock);
  FProcs.push_back(Proc);
}

// Each call takes out one entry, so a procedure subscribed twice needs two.
void TBaseAnimationThread::Unsubscribe(TAnimationProc Proc) {
  std::lock_guard g(FProcsLock);
  FUnp.push_back(Proc);
}

size_t TBaseAnimationThread::DocCount() {
  std::lock_guard g(FDocsLock);
  return FDocs.size();
}

size_t TBaseAnimationThread::ProcCount() {
  std::lock_guard g(FProcsLock);
  return FProcs.size();
}

void TBaseAnimationThread::RepaintDocs() {
  std::lock_guard g(FDocsLock);
  for (size_t i = 0; i < FDocs.size(); ++i) {
    if (FTerminated) return;
    TDoc* doc = FDocs[i];
    if (std::find(FUnr.begin(), FUnr.end(), doc) != FUnr.end()) continue;
    // A failing repaint must not keep the other documents from theirs.
    try {
      RepaintDoc(doc);
    } catch (...) {
    }
  }
}

void TBaseAnimationThread::Cycle() {
  const int64_t now = FClock->Counter();
  bool needRepaint = false;
  const int64_t delta = now >= FLast ? now - FLast : FLast - now;
  const int32_t elapsed = int32_t(std::min<int64_t>(delta / FQPFrequency, INT32_MAX));
  // FLast stays put here, so the first cycle after a pause sees the pause as elapsed time.
  if (Disabled) return;
  {
    std::lock_guard g(FDocsLock);
    // Queued removals come first, so that no unregistered document is animated.
    for (TDoc* doc : FUnr) std::erase(FDocs, doc);
    FUnr.clear();
    for (size_t i = 0; i < FDocs.size();) {
      // A document stays listed only while AnimateDoc returns true.
      if (!AnimateDoc(FDocs[i], std::max(elapsed, 1), needRepaint))
        FDocs.erase(FDocs.begin() + ptrdiff_t(i));
      else
        ++i;
    }
  }
  {
    std::lock_guard g(FProcsLock);
    for (const TAnimationProc& u : FUnp) {
      auto it = std::find(FProcs.begin(), FProcs.end(), u);
      if (it != FProcs.end()) FProcs.erase(it);
    }
    FUnp.clear();
    const int32_t stepTime = std::max(Step.load(), elapsed);
    for (size_t i = 0; i < FProcs.size();) {
      const TAnimationProc p = FProcs[i];
      try {
        p.Code(p.Object, stepTime);
        ++i;
      } catch (...) {
        // A procedure that throws is dropped; i then already points at the next one.
        FProcs.erase(FProcs.begin() + ptrdiff_t(i));
      }
    }
  }
  FLast = now;
  if (needRepaint) {
    if (FInLibrary) {
      RepaintDocs();
    } else {
      // The posted call holds only a weak reference: if the destructor has reset FAlive before it
      // runs, it does nothing.
      std::weak_ptr<TBaseAnimationThread*> alive = FAlive;
      MainThread::Post([alive] {
        if (auto self = alive.lock()) (*self)->RepaintDocs();
      });
    }
  }
}

void TBaseAnimationThread::Execute() {
  pthread_setname_np(pthread_self(), "HTAnimation");
  while (!FTerminated) {
    try {
      Cycle();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "HtAnimationThread: %s\n", e.what());
      continue;
    } catch (...) {
      return;
    }
    std::unique_lock lk(FSleepLock);
    // Sleeps Step milliseconds, at least 1, but Terminate ends the wait early.
    FSleep.wait_for(lk, std::chrono::milliseconds(std::max(1, Step.load())),
                    [this] { return FTerminated.load(); });
  }
}

}  // namespace ht
