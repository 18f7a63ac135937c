/*
 * Keeps keyframe steps sorted by percent and runs the clock that moves an element from one step to
 * the next. NextStep advances Time and picks the step due; the style pass then calls CalcStepTime,
 * which marks that step as applied, and until then NextStep does not move Step again. Time doubles
 * as the state: 0 before the start, positive while running, negative between iterations.
 */
#include "css/keyframes.h"

#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "css/css_section.h"

namespace ht {

int32_t TCSSKeyFrameList::StepPosition(StringView StepName) {
  if (StepName == u"from") return 0;
  if (StepName == u"to") return 100;
  if (StepName.empty()) return -1;
  const StringView num = StepName.substr(0, StepName.size() - 1);
  double v = 0;
  try {
    v = StrToFloatSep(num, u'.', 0);
  } catch (const Exception&) {
    return -1;
  }
  // The negated range refuses NaN as well. Halves go to the even number: 12.5 gives 12, 13.5 gives
  // 14.
  if (num.empty() || !(v >= 0 && v <= 100)) return -1;
  return int32_t(RoundHalfEven(v));
}

void TCSSKeyFrameList::AddSection(const std::shared_ptr<TCSSSection>& Section) {
  for (const auto& sel : Section->Selectors) {
    const int32_t p = StepPosition(sel->Tag);
    if (p < 0) continue;
    auto at = Steps.begin();
    while (at != Steps.end() && at->Position <= p) ++at;
    Steps.insert(at, TStep{p, Section});
  }
}

void TCSSKeyFrameMap::AddKeyFrame(StringView Name, const std::shared_ptr<TCSSSection>& Section) {
  auto& list = FLists[String(Name)];
  if (!list) {
    list = std::make_shared<TCSSKeyFrameList>();
    list->Name = String(Name);
  }
  list->AddSection(Section);
}

TCSSKeyFrameList* TCSSKeyFrameMap::Find(StringView Name) const {
  const auto it = FLists.find(String(Name));
  return it == FLists.end() ? nullptr : it->second.get();
}

void TCSSKeyFrameMap::AddList(const std::shared_ptr<TCSSKeyFrameList>& List) {
  FLists[List->Name] = List;
}

float TCSSAnimation::Progress() const {
  if (Time < 0) return -1;
  return float(Time) * 100 / float(Duration);
}

bool TCSSAnimation::NextStep(int32_t AStepTime) {
  bool result = false;
  const int32_t count = int32_t(Steps.size());
  if (Duration == 0 || count < 2) return false;
  if (Delay > 0) {
    Delay -= AStepTime;
    if (Delay > 0) return false;
  }
  if (Time > 0) {
    const float p = Progress();
    // Finds the first step at or beyond the progress, the one being moved towards: with steps 0,
    // 50, 100 and a progress of 60, NewStep becomes 2.
    NewStep = 1;
    while (NewStep < count && p > float(Steps[size_t(NewStep)])) ++NewStep;
  }
  const bool valid = NewStep >= 0 && NewStep < count;
  if ((valid && NewStep != Step) || Time < 0) result = true;
  if (valid && StepApplied && NewStep != Step) {
    Step = NewStep.load();
    StepApplied = false;
  }
  // CalcStepTime reads Time 0 as not started, so a running clock stays at 1 or more.
  Time = std::max(1, Time + AStepTime);
  if (Time > Duration) {
    // Only a positive count goes down, so -1 keeps repeating.
    if (Iterations > 0) --Iterations;
    Time = -1;
    if (Iterations != 0) result = true;
    NewStep = 0;
    if (StepApplied && Step != 0) {
      Step = 0;
      StepApplied = false;
    }
  }
  if (Step != NewStep && Iterations != 0) result = true;
  return result;
}

int32_t TCSSAnimation::CalcStepTime() {
  if (Time == 0) {
    StepTime = Steps.size() >= 2 ? (Steps[1] - Steps[0]) * Duration / 100 : Duration;
    return 0;
  }
  StepApplied = true;
  // The time from the previous step to this one: steps 0, 25, 100 over 2000 ms give 75 * 2000 /
  // 100 = 1500 for step 2.
  StepTime = Step >= 1 && size_t(Step) < Steps.size()
                 ? (Steps[size_t(Step)] - Steps[size_t(Step - 1)]) * Duration / 100
                 : 0;
  return Step;
}

void TCSSTransition::Assign(const TCSSTransition& Source) {
  Duration = Source.Duration;
  Delay = Source.Delay;
  Timing = Source.Timing;
  Prop = Source.Prop;
}

}  // namespace ht
