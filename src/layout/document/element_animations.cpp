#include "layout/document/element_animations.h"

#include <algorithm>
#include <utility>

#include "css/keyframes.h"
#include "css/styled_node.h"

namespace ht {

THtAnimationList::THtAnimationList() = default;

// The transitions may be gone already (a document frees its tree first).
THtAnimationList::~THtAnimationList() = default;

void THtAnimationList::Detach(TAbstractAnimation& Item) {
  if (TCSSTransition* t = Item.Transition; t && t->Animator == &Item) {
    t->Running = false;
    t->Animator = nullptr;
  }
}

void THtAnimationList::Add(std::unique_ptr<TAbstractAnimation> Item) {
  if (!Item) return;
  std::lock_guard<std::recursive_mutex> g(FLock);
  FItems.push_back(std::move(Item));
}

void THtAnimationList::Remove(TAbstractAnimation* Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  auto it =
      std::find_if(FItems.begin(), FItems.end(), [Item](const auto& p) { return p.get() == Item; });
  if (it == FItems.end()) return;
  Detach(**it);
  FItems.erase(it);
}

void THtAnimationList::DeleteElementAnimations(const TStyledHTMLNode* Element,
                                               const TCSSAnimation* Animation) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (!Animation) std::erase(FRestyles, Element);
  std::erase_if(FItems, [&](const std::unique_ptr<TAbstractAnimation>& a) {
    if (a->Element != Element || (Animation && a->Animation != Animation)) return false;
    Detach(*a);
    return true;
  });
}

void THtAnimationList::Clear() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  for (auto& a : FItems) Detach(*a);
  FItems.clear();
  FRestyles.clear();
}

size_t THtAnimationList::Count() const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return FItems.size();
}

bool THtAnimationList::Contains(const TAbstractAnimation* Item) const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return std::any_of(FItems.begin(), FItems.end(),
                     [Item](const auto& p) { return p.get() == Item; });
}

bool THtAnimationList::Step(int32_t StepTime, bool& NeedRecalc, bool* Restyle,
                            const std::function<void(TAbstractAnimation&)>& OnEnd) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  bool changed = false;
  for (auto& a : FItems) {
    if (!a->NextStep(StepTime)) continue;
    changed = true;
    if (a->NeedRecalc) NeedRecalc = true;
    if (a->ChangeStyle && a->Element) {
      if (std::find(FRestyles.begin(), FRestyles.end(), a->Element) == FRestyles.end())
        FRestyles.push_back(a->Element);
      if (Restyle) *Restyle = true;
    }
  }
  // A finished animator changes the picture too (its property shows the
  // declared value again), and its layout need counts even when another one
  // that needs none changed in the same step.
  std::erase_if(FItems, [&](const std::unique_ptr<TAbstractAnimation>& a) {
    if (a->Active()) return false;
    if (OnEnd) OnEnd(*a);
    if (a->NeedRecalc) NeedRecalc = true;
    changed = true;
    Detach(*a);
    return true;
  });
  return changed;
}

std::vector<TStyledHTMLNode*> THtAnimationList::TakeRestyles() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return std::exchange(FRestyles, {});
}

}  // namespace ht
