// The document on the configuration's animation clock.
#include "canvas/caches.h"
#include "layout/animation_thread.h"
#include "layout/element.h"
#include "layout/engine_config.h"

namespace ht {

void THtDocument::SubscribetoAnimation() {
  bool expected = false;
  // The caller that turns the flag from false to true registers; repeated or simultaneous calls
  // return here, so the document is registered once.
  if (!SubscribedtoAnimation.compare_exchange_strong(expected, true)) return;
  FConfig->AnimationThread().RegisterDoc(this);
}

void THtDocument::Animate(int32_t Step) {
  if (Paged) return;
  bool changed = false, recalc = false;
  if (HasAnimatedImages) {
    std::lock_guard<std::recursive_mutex> g(AnimationLock);
    if (FImageCache)
      for (int32_t i = 0; i < FImageCache->Count(); ++i)
        if (THtImage* im = FImageCache->Image(i); im && im->Animated && im->NextFrame(Step)) {
          im->FrameChanged();
          changed = true;
        }
  }
  bool restyle = false;
  if (FAnimations.Step(Step, recalc, &restyle)) changed = true;
  if (restyle) Changed = true;
  if (!changed) return;
  NeedRepaint = true;
  // A change that affects layout asks for a recalculation; any other just marks the cache stale,
  // and ApplyClockResults resets it later.
  if (recalc)
    NeedRecalc = true;
  else
    FCacheStale = true;
}

void THtDocument::ApplyClockResults() {
  for (TStyledHTMLNode* e : FAnimations.TakeRestyles()) e->StyleChanged(false);
  // The exchange reads and clears the flag in one step, so a request set afterwards is kept for
  // the next call.
  if (FCacheStale.exchange(false)) ResetCache();
  if (FSubscribePending.exchange(false)) SubscribetoAnimation();
}

}  // namespace ht
