// Runs arbitrary bytes as a PostScript program, then runs every procedure it left
// from outside, as the callers of the interpreter do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/ps_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TPSProcessor p(ht::TBytes(data, data + size));
  try {
    p.Execute();
  } catch (const ht::Exception&) {
  }
  std::vector<ht::TPSStackItem> procs;
  for (int32_t i = 0; i < p.Stack.Count && procs.size() < 4; ++i)
    if (p.Stack.Items()[i].Kind == ht::TPSItemKind::pkProc) procs.push_back(p.Stack.Items()[i]);
  for (const ht::TPSStackItem& proc : procs) {
    try {
      p.ClearStack();
      p.Stack.PushNumber(0.5);
      p.ExecuteProc(proc);
      for (int32_t i = 0; i < p.Stack.Count; ++i) p.Stack.Items()[i].AsString();
    } catch (const ht::Exception&) {
    }
  }
  return 0;
}
