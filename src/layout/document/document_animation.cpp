// The document on the configuration's animation clock.
#include "canvas/caches.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

namespace ht {

void THtDocument::SubscribetoAnimation() {
  bool expected = false;
  // The exchange lets one caller through: while the flag stays true, later or concurrent calls
  // return here, so the document is not registered twice.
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
  if (FAnimations.Step(Step, recalc, &restyle,
                       [this](TAbstractAnimation& A) { DoAnimationEnd(A); })) {
    changed = true;
    // Animated values may move what the flows' paint and hit indexes hold.
    GeometryChanged();
  }
  // Set before the early return below, so a step that asks for a restyle but changes nothing else
  // still marks the document.
  if (restyle) Changed = true;
  if (!changed) return;
  NeedRepaint = true;
  // Without a recalculation only the cache is out of date; the flag leaves its reset to
  // ApplyClockResults.
  if (recalc)
    NeedRecalc = true;
  else
    FCacheStale = true;
}

void THtDocument::DoAnimationEnd(TAbstractAnimation& A) {
  if (OnAnimationEnd) OnAnimationEnd(this, &A);
  if (auto* e = dynamic_cast<TElement*>(A.Element)) {
    // (The clock's thread: the current mouse event is the main thread's.)
    std::lock_guard<std::recursive_mutex> g(EventLock);
    // Only queued here, with the element as its own target; handlers run when ProcessElementEvents
    // takes the batch.
    ElementEvents.push_back({e, e, u"transitionend", 0});
  }
}

void THtDocument::ApplyClockResults() {
  for (TStyledHTMLNode* e : FAnimations.TakeRestyles()) e->StyleChanged(false);
  // Reading and clearing in one step keeps a request that Animate raises during the reset for the
  // next call.
  if (FCacheStale.exchange(false)) ResetCache();
  if (FSubscribePending.exchange(false)) SubscribetoAnimation();
}

}  // namespace ht
