/*
 * Gives the windowless debugger an empty body for each operation that THtScriptDebugger declares
 * pure, so a host can derive from it and override just the events it follows.
 */
#include "script/script_debugger_interface.h"

#include "core/xml_json/xml_node.h"

namespace ht {

// The silent debugger: nothing to pause, keep or answer.
using TSilent = THtSilentScriptDebugger;
bool TSilent::Paused() { return false; }
std::vector<uint8_t> TSilent::GetLinesAttributes(const String&) { return {}; }
void TSilent::ToggleBreakpoint(const String&, int32_t) {}
// Null, not an empty node, stands for no breakpoints, so a caller tests the pointer first.
std::unique_ptr<THtXMLNode> TSilent::GetBreakpoints() { return nullptr; }
void TSilent::SetBreakpoint(const String&, int32_t, int32_t, const String&, const String&) {}
String TSilent::GetDebugVariable(const String&) { return {}; }
String TSilent::GetDebugObject(int64_t, int32_t) { return {}; }
void TSilent::ContinueExecution() {}
void TSilent::RuntoCursor(const String&, int32_t) {}
void TSilent::RunUntilReturn() {}
void TSilent::StepOver() {}
void TSilent::TraceInto() {}
String TSilent::Evaluate(const String&) { return {}; }
void TSilent::GetStack(std::vector<String>&) {}

}  // namespace ht
