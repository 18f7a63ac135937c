/*
 * Runs a calculator program once to capture its procedure, then replays that procedure on a
 * cleared operand stack for each evaluation and reads the results straight off the stack.
 */
#include "fonts/ps_function.h"

#include <algorithm>

namespace ht {

TPSFunction::TPSFunction(const TBytes& Program) : Processor(Program) {
  Processor.Execute();
  Proc = Processor.Stack.Pop();
}

int32_t TPSFunction::Evaluate(const double* Inputs, int32_t Count, double* Outputs,
                              int32_t MaxOutputs) {
  TPSStack& s = Processor.Stack;
  Processor.ClearStack();
  for (int32_t i = 0; i < Count; ++i) s.PushNumber(Inputs[i]);
  Processor.ExecuteProc(Proc);
  const int32_t n = s.Count;
  const TPSStackItem* items = s.Items();
  for (int32_t i = 0; i < std::min(n, MaxOutputs); ++i) Outputs[i] = items[i].Number;
  return n;
}

std::vector<double> TPSFunction::Evaluate(const std::vector<double>& Inputs) {
  // With room for zero values the null output is not touched; the results stay on the stack to be
  // copied.
  const int32_t n = Evaluate(Inputs.data(), int32_t(Inputs.size()), nullptr, 0);
  std::vector<double> out(static_cast<size_t>(n));
  const TPSStackItem* items = Processor.Stack.Items();
  for (int32_t i = 0; i < n; ++i) out[size_t(i)] = items[i].Number;
  return out;
}

}  // namespace ht
