#include "script/script_debugger_interface.h"

#include <atomic>

namespace ht {

namespace {

std::atomic<THtScriptDebugger*> defaultDebugger{nullptr};

}  // namespace

THtScriptDebugger* THtScriptDebugger::Default() {
  return defaultDebugger.load();
}

void THtScriptDebugger::SetDefault(THtScriptDebugger* debugger) {
  defaultDebugger.store(debugger);
}

}  // namespace ht
