// Limits of running script code, and what is left of them during one run.
//
// A run is one way into a program's code: its main block, a function the host
// calls (an event handler), a timer or a background call. Each run may use at most
// StepBudget steps (expression evaluations and loop rounds), TimeBudget
// milliseconds and MemoryBudget bytes of growth of the process's memory (the
// strings, lists, arrays and objects it makes, measured at the readings of the
// clock); past any of them the run ends with a script error. The completion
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
  // Bytes the process's memory may grow by during a run; 0: no limit.
  int64_t MemoryBudget = 0;

  // The limits documents run their scripts under unless the host sets others.
  static constexpr THtScriptLimits Document() { return {10'000'000, 5'000, int64_t(512) << 20}; }
  bool Limited() const { return StepBudget > 0 || TimeBudget > 0 || MemoryBudget > 0; }
};

// The process's resident memory in bytes (0 where it cannot be read).
int64_t MemoryInUse();

// What is left of one run's limits.
struct THtRunBudget {
  int64_t StepBudget = 0;  // as set (for the message)
  int32_t TimeBudget = 0;
  int64_t StepsLeft = 0;  // counted when StepBudget > 0
  std::chrono::steady_clock::time_point Deadline{};  // when TimeBudget > 0
  int64_t MemoryBudget = 0;
  int64_t MemoryAtStart = 0;  // when MemoryBudget > 0
  // The clock is read every StepsPerRead steps: often while steps are slow (a
  // step over a long string takes milliseconds), seldom while they are quick, so
  // that a run ends within about a quarter of a millisecond of work past its
  // deadline, whatever its steps cost.
  uint32_t Ticks = 0;
  uint32_t StepsPerRead = 1;
  std::chrono::steady_clock::time_point LastRead{};
  bool Expired = false;
  bool OverMemory = false;

  bool CountsSteps() const { return StepBudget > 0; }
  bool HasDeadline() const { return TimeBudget > 0; }
  bool BoundsMemory() const { return MemoryBudget > 0; }
  // The clock (and the memory) are read now and then.
  bool Samples() const { return HasDeadline() || BoundsMemory(); }
};

}  // namespace ht
