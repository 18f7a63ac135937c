#include "layout/animation_thread.h"

#include "layout/element.h"

namespace ht {

TAnimationThread::TAnimationThread(TAnimationThreadOptions Options, bool AutoStart)
    : TBaseAnimationThread(Options), FInLibrary(Options.InLibrary) {
  if (AutoStart) Start();
}

TAnimationThread::~TAnimationThread() {
  Terminate();
  WaitFor();
}

bool TAnimationThread::AnimateDoc(TDoc* Doc, int32_t StepTime, bool& NeedPaint) {
  auto* d = static_cast<THtDocument*>(Doc);
  if (!d->DocumentVisible) return true;
  d->Animate(StepTime);
  if (d->NeedRepaint || d->Changed) {
    NeedPaint = true;
    return true;
  }
  // Under the lock, so that an animation added meanwhile subscribes again.
  std::lock_guard<std::recursive_mutex> g(d->AnimationLock);
  if (d->AnimationCount() == 0 && !d->HasAnimatedImages) {
    d->SubscribedtoAnimation = false;
    return false;
  }
  return true;
}

void TAnimationThread::RepaintDoc(TDoc* Doc) {
  auto* d = static_cast<THtDocument*>(Doc);
  if (!d->NeedRepaint || FInLibrary) return;
  d->ApplyAnimatedStyles();
  if (d->Changed) d->CalcStyle();
  if (d->NeedRecalc) d->Recalc();
  d->Repaint();
}

}  // namespace ht
