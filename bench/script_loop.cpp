// The interpreter's loop with the debugger checkpoint in every expression: ten
// million passes of an assignment with no debugger attached (the checkpoint is one
// load of the program's debugger and one of the default debugger), and the same
// with a debugger attached that never stops (the checkpoint then looks at the mode
// and the unit's breakpoints).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/xml_json/xml_node.h"
#include "script/script_parser.h"

namespace {

using namespace ht;

const char16_t* const kLoop = u"s := 0;\nfor i := 1 to 10000000 do\n  s := s + i;\n";

void RunLoop(benchmark::State& state, bool attached) {
  THtSilentScriptDebugger debugger;
  THtScriptParser p(kLoop);
  if (attached) p.InstanceDebugger = &debugger;
  p.Parse();
  for (auto _ : state) {
    p.Run();
    benchmark::DoNotOptimize(p.GetVar(u"s"));
  }
  state.SetItemsProcessed(state.iterations() * 10000000);
}

void BM_LoopNoDebugger(benchmark::State& state) {
  RunLoop(state, false);
}
void BM_LoopIdleDebugger(benchmark::State& state) {
  RunLoop(state, true);
}

BENCHMARK(BM_LoopNoDebugger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopIdleDebugger)->Unit(benchmark::kMillisecond);

}  // namespace
