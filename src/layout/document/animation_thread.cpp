#include "layout/document/animation_thread.h"

#include "layout/document/document.h"
#include "layout/document/engine_config.h"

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

namespace {

// The main thread's repaint pass of a document the clock changed.
void RepaintPass(THtDocument& D) {
  D.ApplyClockResults();
  if (D.Changed) D.CalcStyle();
  if (D.NeedRecalc) D.Recalc();
  D.Repaint();
}

}  // namespace

void TAnimationThread::RepaintDoc(TDoc* Doc) {
  auto* d = static_cast<THtDocument*>(Doc);
  if (!d->NeedRepaint) return;
  if (!FInLibrary) {
    RepaintPass(*d);
    return;
  }
  // Inside a library this runs on the clock thread, where nothing is laid out or
  // painted: the pass is posted to the framework's thread for a document with a
  // host, and runs there if the document still lives.
  IHtBinding& binding = d->Config().Binding();
  if (!binding.Traits().RepaintPostInLibrary || !d->Control) return;
  binding.PostToMainThread([alive = d->AliveToken()] {
    if (const auto doc = alive.lock()) RepaintPass(**doc);
  });
}

}  // namespace ht
