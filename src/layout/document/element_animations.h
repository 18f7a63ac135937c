// The animators of a document: transitions and keyframe animations started by
// the style pass, advanced by the animation clock.
//
// The list owns its animators. The style pass adds and replaces them on the
// layout thread while the animation thread steps them, so every operation takes
// the list's lock. An animator that finishes leaves the list, and its transition
// stops running (the style getters then report the declared value again).
// Element flags belong to the main thread: a step only records which elements
// want a new style pass, and the main thread marks them (TakeRestyles).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "css/animation.h"

namespace ht {

class TStyledHTMLNode;
class TCSSAnimation;

class THtAnimationList {
 public:
  THtAnimationList();
  // Frees the animators without touching their transitions (whose styles the
  // owner may have freed already).
  ~THtAnimationList();
  THtAnimationList(const THtAnimationList&) = delete;
  THtAnimationList& operator=(const THtAnimationList&) = delete;

  // Takes Item over.
  void Add(std::unique_ptr<TAbstractAnimation> Item);
  // Frees Item when it is listed; its transition stops running.
  void Remove(TAbstractAnimation* Item);
  // Frees the animators of Element (only those of Animation when it is given).
  void DeleteElementAnimations(const TStyledHTMLNode* Element,
                               const TCSSAnimation* Animation = nullptr);
  void Clear();
  size_t Count() const;
  bool Contains(const TAbstractAnimation* Item) const;
  // Advances every animator by StepTime ms and frees the finished ones, each
  // handed to OnEnd first (under the lock). True when a value changed or an
  // animator finished; NeedRecalc is set when such an animator needs a new layout.
  // Runs on the clock's thread, so it never touches an element: elements whose
  // animator asks for a new style pass are kept for TakeRestyles (and *Restyle
  // is set).
  bool Step(int32_t StepTime, bool& NeedRecalc, bool* Restyle = nullptr,
            const std::function<void(TAbstractAnimation&)>& OnEnd = {});
  // Main thread: the elements the steps since the last call want restyled, each
  // once. They are alive: a freed element leaves the list (DeleteElementAnimations).
  std::vector<TStyledHTMLNode*> TakeRestyles();
  // Held while a transition's running state is read and its animator replaced,
  // and while the style pass resets, sets and applies an element's keyframe
  // animation (which the clock reads and advances in Step).
  std::recursive_mutex& Lock() const noexcept { return FLock; }

 private:
  mutable std::recursive_mutex FLock;
  std::vector<std::unique_ptr<TAbstractAnimation>> FItems;
  std::vector<TStyledHTMLNode*> FRestyles;

  // Stops the transition of an animator that leaves the list.
  static void Detach(TAbstractAnimation& Item);
};

}  // namespace ht
