// Keyframes and animation definitions: the @keyframes rules of a style sheet by
// name (each a list of steps sorted by their position in percent), the animation
// state of one element (TCSSAnimation: which step it shows and when it moves on)
// and the settings of one declared transition (TCSSTransition).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "css/css_enums.h"
#include "css/css_properties.h"

namespace ht {

class TCSSSection;
class TAbstractAnimation;

using TCSSAnimationSteps = std::vector<int32_t>;

// The steps of one @keyframes rule, sorted by position (0 to 100); a position
// given twice keeps both steps, the later after the earlier.
class TCSSKeyFrameList {
 public:
  struct TStep {
    int32_t Position;
    std::shared_ptr<TCSSSection> Section;
  };
  String Name;
  std::vector<TStep> Steps;

  // One step per step name of the section ("from" 0, "to" 100, "N%"); names
  // outside 0 to 100 or not numbers are dropped.
  void AddSection(const std::shared_ptr<TCSSSection>& Section);
  int32_t Count() const { return int32_t(Steps.size()); }
  // The position of a step name: "from" 0, "to" 100, "N%" rounded half to even
  // (always with "." as the decimal separator); -1 when it is none.
  static int32_t StepPosition(StringView StepName);
};

// The @keyframes rules of one style sheet by name. Lists are shared: a sheet that
// takes over another sheet's rules shares its lists.
class TCSSKeyFrameMap {
 public:
  void AddKeyFrame(StringView Name, const std::shared_ptr<TCSSSection>& Section);
  // The list of the name (exact match), or nullptr.
  TCSSKeyFrameList* Find(StringView Name) const;
  void AddList(const std::shared_ptr<TCSSKeyFrameList>& List);
  void Clear() { FLists.clear(); }
  const std::map<String, std::shared_ptr<TCSSKeyFrameList>>& Lists() const { return FLists; }

 private:
  std::map<String, std::shared_ptr<TCSSKeyFrameList>> FLists;
};

// The animation state of one element. The animation thread advances it
// (NextStep) while the style pass sets it and reads it (CalcStepTime): the layout
// engine runs both under its document's animation lock, so a step never sees the
// settings half-written nor the step taken half-way. The fields the clock writes
// are atomics as well, for readers outside the style pass.
class TCSSAnimation {
 public:
  std::atomic<int32_t> Step{0};
  std::atomic<int32_t> NewStep{0};
  std::atomic<bool> StepApplied{false};
  String Name;
  int32_t Duration = 0;  // ms per iteration
  int32_t Delay = 0;     // ms before the first iteration
  TCSSTiming Timing = TCSSTiming::tmEase;
  std::atomic<int32_t> Time{0};        // ms into the iteration; -1 right after one ended
  std::atomic<int32_t> Iterations{0};  // left; -1 infinite
  std::atomic<bool> InUse{false};
  TCSSAnimationSteps Steps;
  int32_t StepTime = 0;

  // Advances by StepTime ms; true when the element must be restyled.
  bool NextStep(int32_t AStepTime);
  // Time in percent of Duration; -1 when Time is negative.
  float Progress() const;
  // The step the style pass applies; sets StepTime (and StepApplied once started).
  int32_t CalcStepTime();
};

// The settings of one declared transition and the state of the one running for
// it. The current value (Color, Value) and Running are written by the animation
// thread and read by the style pass.
class TCSSTransition {
 public:
  int32_t Duration = 0;
  int32_t Delay = -1;
  std::atomic<uint32_t> Color{0};
  std::atomic<float> Value{0};
  TCSSTiming Timing = TCSSTiming::tmEase;
  TCSSPropRec* Prop = nullptr;  // nullptr for "all"
  std::atomic<bool> Running{false};
  TAbstractAnimation* Animator = nullptr;

  // Copies Duration, Delay, Timing and Prop.
  void Assign(const TCSSTransition& Source);
};

}  // namespace ht
