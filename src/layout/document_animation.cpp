// The document's animation list and its step on the configuration's clock.
#include <algorithm>

#include "css/animation.h"
#include "css/keyframes.h"
#include "layout/animation_thread.h"
#include "layout/element.h"
#include "layout/engine_config.h"

namespace ht {

void THtDocument::AddAnimation(std::unique_ptr<TAbstractAnimation> Item) {
  {
    std::lock_guard<std::recursive_mutex> g(AnimationLock);
    FAnimations.push_back(std::move(Item));
  }
  // Outside the lock: the clock holds its document list while it takes ours.
  SubscribetoAnimation();
}

void THtDocument::SubscribetoAnimation() {
  bool expected = false;
  if (!SubscribedtoAnimation.compare_exchange_strong(expected, true)) return;
  FConfig->AnimationThread().RegisterDoc(this);
}

void THtDocument::RemoveAnimation(TAbstractAnimation* Item) {
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  auto it = std::find_if(FAnimations.begin(), FAnimations.end(),
                         [Item](const auto& a) { return a.get() == Item; });
  if (it != FAnimations.end()) FAnimations.erase(it);
}

void THtDocument::DeleteElementAnimations(TStyledHTMLNode* E, TAbstractAnimation* AExcept) {
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  for (size_t i = FAnimations.size(); i-- > 0;) {
    TAbstractAnimation* a = FAnimations[i].get();
    if (a->Element != E || a == AExcept) continue;
    if (a->Transition) a->Transition->Running = false;
    FAnimations.erase(FAnimations.begin() + ptrdiff_t(i));
  }
  std::erase(FAnimatedStyles, E);
}

void THtDocument::DeleteAllAnimations() {
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  while (!FAnimations.empty()) FAnimations.pop_back();
  FAnimatedStyles.clear();
}

int32_t THtDocument::AnimationCount() {
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  return int32_t(FAnimations.size());
}

void THtDocument::DoAnimationEnd(TAbstractAnimation* Animation) {
  if (OnAnimationEnd) OnAnimationEnd(this, Animation);
  if (Animation->Transition) Animation->Transition->Running = false;
}

void THtDocument::Animate(int32_t Step) {
  if (Paged) return;
  bool changed = false, recalc = false;
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  if (HasAnimatedImages && FImageCache)
    for (int32_t i = 0; i < FImageCache->Count(); ++i)
      if (THtCanvasImage* im = FImageCache->Image(i); im && im->Animated && im->NextFrame(Step)) {
        im->FrameChanged();
        changed = true;
      }
  for (size_t i = 0; i < FAnimations.size();) {
    TAbstractAnimation* a = FAnimations[i].get();
    if (a->NextStep(Step)) {
      changed = true;
      recalc = recalc || a->NeedRecalc;
      if (a->ChangeStyle && a->Element) {
        // The element's flags belong to the main thread: it marks them.
        if (std::find(FAnimatedStyles.begin(), FAnimatedStyles.end(), a->Element) ==
            FAnimatedStyles.end())
          FAnimatedStyles.push_back(a->Element);
        Changed = true;
      }
      ++i;
    } else if (a->Active()) {
      ++i;
    } else {
      DoAnimationEnd(a);
      recalc = recalc || a->NeedRecalc;
      FAnimations.erase(FAnimations.begin() + ptrdiff_t(i));
      changed = true;
    }
  }
  if (!changed) return;
  NeedRepaint = true;
  if (recalc)
    NeedRecalc = true;
  else
    FCacheStale = true;
}

void THtDocument::ApplyAnimatedStyles() {
  std::vector<TStyledHTMLNode*> elements;
  {
    std::lock_guard<std::recursive_mutex> g(AnimationLock);
    elements.swap(FAnimatedStyles);
  }
  for (TStyledHTMLNode* e : elements) e->Flags.exclude(TElementFlag::efStyleCalculated);
  if (FCacheStale.exchange(false)) ResetCache();
}

}  // namespace ht
