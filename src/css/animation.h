// The animation clock and the animated values it advances.
//
// One background thread ("HTAnimation") wakes every Step milliseconds, measures
// the time since its previous cycle, lets every registered document advance its
// transitions and animations by that time (AnimateDoc), calls the subscribed
// timer procedures, and when anything changed has the documents repainted on the
// main thread (RepaintDoc, through MainThread::Post). The layout engine derives
// the concrete thread from TBaseAnimationThread.
//
// The animated values (a float, an ARGB colour, an element's keyframe animation)
// are advanced on the animation thread and write their current value into
// atomics that the style pass reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/string.h"
#include "css/css_enums.h"

namespace ht {

class TCSSTransition;
class TCSSAnimation;
class TStyledHTMLNode;

// The eased value at time t of a change from b by c over duration d.
float EasingValue(float t, float b, float c, float d, TCSSTiming Timing);
// a * b / c rounded half away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

class TAbstractAnimation {
 public:
  virtual ~TAbstractAnimation() = default;
  TStyledHTMLNode* Element = nullptr;  // not owned
  bool NeedRecalc = false;
  bool ChangeStyle = false;
  TCSSTiming Timing = TCSSTiming::tmEase;
  TCSSTransition* Transition = nullptr;
  TCSSAnimation* Animation = nullptr;

  virtual bool Active() const = 0;
  // Advances by StepTime ms; true when the value changed.
  virtual bool NextStep(int32_t StepTime) = 0;
  virtual String AsString() const { return {}; }
};

class TAnimatedProperty : public TAbstractAnimation {
 public:
  int32_t AllTime = 0;     // ms
  int32_t Delay = 0;       // ms left
  int32_t StartDelay = 0;  // ms given at start
  float Position = 0;      // 0 to 1

  bool Active() const override;
  // Sets the value for Elapsed ms since the start.
  virtual bool StepValue(int32_t Elapsed) = 0;
};

class TAnimatedFloat : public TAnimatedProperty {
 public:
  float StartValue = 0;
  float EndValue = 0;
  int32_t TimeSum = 0;
  std::atomic<float>* Value = nullptr;  // receives the current value; may be none

  void Start(float AStartValue, float AEndValue, int32_t Time, int32_t ADelay,
             std::atomic<float>* AValue);
  void SetValue(float X);
  bool StepValue(int32_t Elapsed) override;
  bool NextStep(int32_t StepTime) override;
  String AsString() const override;
};

class TAnimatedColor : public TAnimatedProperty {
 public:
  uint32_t StartValue = 0;
  uint32_t EndValue = 0;
  std::atomic<uint32_t>* Value = nullptr;  // receives the current value; required
  int32_t TimeSum = 0;
  uint32_t LastValue = 0;

  void Start(uint32_t AStartValue, uint32_t AEndValue, int32_t Time, int32_t ADelay,
             std::atomic<uint32_t>* AValue);
  void SetValue(uint32_t X);
  bool StepValue(int32_t Elapsed) override;
  bool NextStep(int32_t StepTime) override;
};

// Drives the keyframe animation of its element's style.
class TAnimatedElement : public TAbstractAnimation {
 public:
  bool Active() const override;
  bool NextStep(int32_t StepTime) override;

 private:
  TCSSAnimation* StyleAnimation() const;
};

// The source of time of the clock: a monotonic counter and its ticks per second.
class IAnimationClock {
 public:
  virtual ~IAnimationClock() = default;
  virtual int64_t Counter() = 0;
  virtual int64_t Frequency() = 0;
};

// A timer procedure: code and object, compared as a pair.
struct TAnimationProc {
  void* Object = nullptr;
  void (*Code)(void* Object, int32_t StepTime) = nullptr;
  bool operator==(const TAnimationProc&) const = default;

  // The procedure calling Obj->Method(StepTime).
  template <class C, void (C::*Method)(int32_t)>
  static TAnimationProc Of(C* Obj) {
    return {Obj, [](void* o, int32_t s) { (static_cast<C*>(o)->*Method)(s); }};
  }
};

struct TAnimationThreadOptions {
  // Null: the steady clock. Not owned; must outlive the thread.
  IAnimationClock* Clock = nullptr;
  // Inside a library the repaint pass runs on the animation thread itself.
  bool InLibrary = false;
};

class TBaseAnimationThread {
 public:
  using TDoc = TStyledHTMLNode;

  explicit TBaseAnimationThread(TAnimationThreadOptions Options = {});
  // Terminates the thread and waits for it. A derived class terminates and waits
  // in its own destructor, before its part of the object is gone.
  virtual ~TBaseAnimationThread();
  TBaseAnimationThread(const TBaseAnimationThread&) = delete;
  TBaseAnimationThread& operator=(const TBaseAnimationThread&) = delete;

  std::atomic<int32_t> Step{10};  // ms between cycles
  std::atomic<bool> Disabled{false};

  // Starts the thread. The most derived class calls it at the end of its
  // constructor: the thread calls AnimateDoc and RepaintDoc, which must exist.
  // Without it the owner runs cycles by hand (Cycle).
  void Start();
  void RegisterDoc(TDoc* Doc);
  void UnregisterDoc(TDoc* Doc);
  void Subscribe(TAnimationProc Proc);
  void Unsubscribe(TAnimationProc Proc);
  // Repaints the registered documents (on the main thread).
  void RepaintDocs();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Waits for the thread to end.
  void WaitFor();
  // One cycle of the thread body without the sleep.
  void Cycle();
  size_t DocCount();
  size_t ProcCount();

 protected:
  // Advances Doc's animations by StepTime ms; sets NeedRepaint when something
  // changed; false when it has nothing left to animate.
  virtual bool AnimateDoc(TDoc* Doc, int32_t StepTime, bool& NeedRepaint) = 0;
  virtual void RepaintDoc(TDoc* Doc) = 0;

 private:
  IAnimationClock* FClock;
  std::unique_ptr<IAnimationClock> FOwnClock;
  bool FInLibrary;
  int64_t FQPFrequency = 1;  // ticks per ms
  int64_t FLast = 0;
  std::recursive_mutex FDocsLock;
  std::vector<TDoc*> FDocs;
  std::vector<TDoc*> FUnr;
  std::recursive_mutex FProcsLock;
  std::vector<TAnimationProc> FProcs;
  std::vector<TAnimationProc> FUnp;
  std::atomic<bool> FTerminated{false};
  std::mutex FSleepLock;
  std::condition_variable FSleep;
  std::thread FThread;
  // Expires with the thread object, so that queued repaint passes of a thread
  // already gone do nothing.
  std::shared_ptr<TBaseAnimationThread*> FAlive;

  void Execute();
};

}  // namespace ht
