/*
 * Checks how @keyframes selectors become a sorted set of whole percentages, and how an animation
 * moves through such steps as time is added. CalcStepTime picks the current step and its length;
 * NextStep adds milliseconds and reports when the step changes.
 */
#include "css/keyframes.h"

#include <gtest/gtest.h>

#include <clocale>

#include "css/style_sheet.h"

using namespace ht;

namespace {

TCSSAnimationSteps Steps(StringView css) {
  TCSSStyleSheet s;
  s.Parse(css);
  TCSSAnimationSteps steps;
  s.GetAnimationSteps(u"k", steps);
  return steps;
}

}  // namespace

TEST(CSSKeyFrames, StepPositions) {
  EXPECT_EQ(Steps(u"@keyframes k{from{top:0}50%{top:1px}to{top:2px}}"),
            (TCSSAnimationSteps{0, 50, 100}));
  EXPECT_EQ(Steps(u"@keyframes k{to{top:0}from{top:1px}}"), (TCSSAnimationSteps{0, 100}));
  EXPECT_EQ(Steps(u"@keyframes k{from, to{top:0}}"), (TCSSAnimationSteps{0, 100}));
  // Positions outside 0 to 100 and unreadable ones are dropped, leaving just 50.
  EXPECT_EQ(Steps(u"@keyframes k{120%{top:0}-10%{top:0}x{top:0}50%{top:0}}"),
            (TCSSAnimationSteps{50}));
  // The decimal point is "." whatever the locale.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A copy is needed, since the next setlocale call may overwrite the string behind the pointer.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // Halves round to even: 33.5 gives 34 and 32.5 gives 32.
  EXPECT_EQ(Steps(u"@keyframes k{33.5%{top:0}32.5%{top:0}}"), (TCSSAnimationSteps{32, 34}));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(TCSSKeyFrameList::StepPosition(u"33,5%"), -1);
}

TEST(CSSAnimation, DelayIsCountedFirst) {
  TCSSAnimation a;
  a.Duration = 1000;
  a.Delay = 200;
  a.Iterations = 1;
  a.Steps = {0, 50, 100};
  EXPECT_EQ(a.CalcStepTime(), 0);
  EXPECT_EQ(a.StepTime, 500);
  // Twelve calls make 192 ms, still inside the delay of 200; the thirteenth passes it.
  for (int i = 0; i < 12; ++i) {
    a.NextStep(16);
    EXPECT_EQ(a.Time, 0) << i;
  }
  a.NextStep(16);
  EXPECT_EQ(a.Time, 16);  // the overshoot of the delay is not carried over
}

TEST(CSSAnimation, StepsAndIterations) {
  TCSSAnimation a;
  a.Duration = 100;
  a.Iterations = 1;
  a.Steps = {0, 50, 100};
  a.CalcStepTime();
  a.NextStep(10);  // Time 10
  EXPECT_EQ(a.CalcStepTime(), 0);
  EXPECT_TRUE(a.StepApplied);
  bool changed = false;
  // From Time 10, four calls reach 50 and a fifth passes it; the bound keeps a missing change from
  // looping forever.
  for (int i = 0; i < 5 && !changed; ++i) changed = a.NextStep(10);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a.Step, 1);
  EXPECT_EQ(a.CalcStepTime(), 1);
  EXPECT_EQ(a.StepTime, 50);
  // Another 200 ms outlasts the single round, and the counter stops at 0 instead of reaching -1,
  // which runs endlessly.
  for (int i = 0; i < 20; ++i) a.NextStep(10);
  EXPECT_EQ(a.Iterations, 0);
  TCSSAnimation inf;
  inf.Duration = 100;
  inf.Iterations = -1;
  inf.Steps = {0, 100};
  for (int i = 0; i < 50; ++i) inf.NextStep(10);
  EXPECT_EQ(inf.Iterations, -1);
  EXPECT_FALSE(TCSSAnimation().NextStep(10));  // no duration, no steps
}
