// PDF calculator (type 4) functions on the PostScript interpreter: the program's
// outer braces leave one procedure, which then runs once per evaluation on the
// input values pushed before it.
#pragma once

#include <vector>

#include "fonts/ps_interpreter.h"

namespace ht {

class TPSFunction {
 public:
  // Runs the program once and keeps the procedure it leaves; raises the
  // interpreter's error (an empty result: "Pop from empty PS stack").
  explicit TPSFunction(const TBytes& Program);

  // Clears the stack, pushes the inputs in order, runs the procedure and returns
  // what it leaves, bottom first.
  std::vector<double> Evaluate(const std::vector<double>& Inputs);
  // The same into Outputs (at most MaxOutputs values); returns the number of values
  // the procedure left.
  int32_t Evaluate(const double* Inputs, int32_t Count, double* Outputs, int32_t MaxOutputs);

  TPSProcessor Processor;
  TPSStackItem Proc;
};

}  // namespace ht
