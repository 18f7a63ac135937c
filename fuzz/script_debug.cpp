// Outside script text run under a debugger that steps through it: the first pause
// comes before the first expression, and each pause takes the next of a rotating
// list of actions (step over, trace into, run until return, evaluate a watch, run
// to a line, continue), chosen by the input's last byte. No crash, no endless
// wait, only the script language's own errors. Background functions never wait in
// a pause: once the main block ends nothing stops.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/base/exception.h"
#include "core/system/main_thread.h"
#include "core/xml_json/xml_node.h"
#include "script/script_parser.h"

using namespace ht;

namespace {

class TFuzzDebugger : public THtSilentScriptDebugger {
 public:
  uint32_t Seed = 0;
  int32_t Pauses = 0;
  void ProcessMessages(THtScriptParser* p) override {
    // A bounded number of pauses, then the program runs free.
    if (++Pauses > 200) {
      p->SetDebuggerMode(sdmDisabled);
      return;
    }
    switch ((Seed + uint32_t(Pauses)) % 6) {
      case 0:
        p->StepOver();
        break;
      case 1:
        p->TraceInto();
        break;
      case 2:
        p->RunUntilReturn();
        break;
      case 3:
        try {
          p->Evaluate(u"1 + 1");
        } catch (const Exception&) {
        }
        p->StepOver();
        break;
      case 4:
        p->RuntoCursor(u"Program", int32_t(Seed % 16));
        break;
      default:
        p->Continue();
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 14) return 0;
  MainThread::SetMainThreadId(std::this_thread::get_id());
  MainThread::Pump();
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size - 1));
  TFuzzDebugger debugger;
  debugger.Seed = data[size - 1];
  try {
    THtScriptParser program(text);
    program.SetLimits({2000, 1000});
    program.Restricted = true;
    program.InstanceDebugger = &debugger;
    program.Parse();
    for (int32_t line = 0; line < 8; ++line)
      program.AddBreakPoint(u"Program", line, debugger.Seed % 3, line % 2 ? u"" : u"1 = 1");
    program.RuntoFirstLine();
    try {
      program.Run();
    } catch (const Exception&) {
    }
    program.SetDebuggerMode(sdmDisabled);
    program.InstanceDebugger = nullptr;
  } catch (const Exception&) {
  }
  return 0;
}
