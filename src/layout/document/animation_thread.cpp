#include "layout/document/animation_thread.h"

#include "layout/document/document.h"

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
  if (d->AnimationCount() > 0 || d->HasAnimatedImages) return true;
  // Leaving. An animation added meanwhile either is seen by the second look or
  // finds the flag clear and subscribes again.
  d->SubscribedtoAnimation = false;
  if (d->AnimationCount() == 0 && !d->HasAnimatedImages) return false;
  d->SubscribedtoAnimation = true;
  return true;
}

void TAnimationThread::RepaintDoc(TDoc* Doc) {
  auto* d = static_cast<THtDocument*>(Doc);
  if (!d->NeedRepaint || FInLibrary) return;
  d->ApplyClockResults();
  if (d->Changed) d->CalcStyle();
  if (d->NeedRecalc) d->Recalc();
  d->Repaint();
}

}  // namespace ht
