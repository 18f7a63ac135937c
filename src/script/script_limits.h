// Limits of running script code, and what is left of them during one run.
//
// A run is one way into a program's code: its main block, a function the host
// calls (an event handler), a timer or a background call. Each run may use at most
// StepBudget steps (expression evaluations and loop rounds) and TimeBudget
// milliseconds; past either the run ends with a script error. The completion
// function of a background call, and timers and background calls started by a
// timer or a background call, continue its run: a chain of them shares one
// budget, so a timer that re-arms itself ends too.
#pragma once

#include <chrono>
#include <cstdint>

namespace ht {

struct THtScriptLimits {
  // Steps per run; 0: no limit.
  int64_t StepBudget = 0;
  // Milliseconds per run; 0: no limit.
  int32_t TimeBudget = 0;

  // The limits documents run their scripts under unless the host sets others.
  static constexpr THtScriptLimits Document() { return {10'000'000, 5'000}; }
  bool Limited() const { return StepBudget > 0 || TimeBudget > 0; }
};

// What is left of one run's limits.
struct THtRunBudget {
  int64_t StepBudget = 0;  // as set (for the message)
  int32_t TimeBudget = 0;
  int64_t StepsLeft = 0;  // counted when StepBudget > 0
  std::chrono::steady_clock::time_point Deadline{};  // when TimeBudget > 0
  // The clock is read every StepsPerRead steps: often while steps are slow (a
  // step over a long string takes milliseconds), seldom while they are quick, so
  // that a run ends within about a quarter of a millisecond of work past its
  // deadline, whatever its steps cost.
  uint32_t Ticks = 0;
  uint32_t StepsPerRead = 1;
  std::chrono::steady_clock::time_point LastRead{};
  bool Expired = false;

  bool CountsSteps() const { return StepBudget > 0; }
  bool HasDeadline() const { return TimeBudget > 0; }
};

}  // namespace ht
