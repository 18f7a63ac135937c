// Debugger stepping of a program: the modes, the stepping operations, the
// checkpoint the evaluator passes before every expression, breakpoints and the
// pause on an error.
//
// A paused script waits inside the checkpoint. On the main thread it lets the
// debugger process its messages (so its window stays responsive and can change the
// mode) and otherwise sleeps until a mode change or 10 ms pass; on any other thread
// (asynchronous calls) it sleeps until the mode changes. A program with no debugger
// attached never pauses.
#include <chrono>

#include "core/system/main_thread.h"
#include "script/script_expression.h"
#include "script/script_parser.h"

namespace ht {

void THtScriptParser::SetDebuggerMode(THtScriptDebuggerMode value) {
  THtScriptDebuggerMode old;
  {
    std::lock_guard guard(debugLock_);
    old = FDebuggerMode.exchange(value);
  }
  debugWake_.notify_all();
  if (value == old) return;
  THtScriptDebugger* d = Debugger();
  if (!d) return;
  if (value == sdmPaused)
    d->OnPause(this);
  else if (old == sdmPaused)
    d->OnResume(this);
}

THtScriptUnit* THtScriptParser::CurrentUnit() const {
  if (CurrentExpression && CurrentExpression->ScriptUnit) return CurrentExpression->ScriptUnit;
  return MainUnit.get();
}

void THtScriptParser::StepOver() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugRuntoUnit = CurrentUnit();
  FDebugLastExecutedUnit = CurrentUnit();
  FDebugLastStackCount = int32_t(DebugStack.size());
  SetDebuggerMode(sdmStepOver);
}

void THtScriptParser::TraceInto() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugLastExecutedUnit = CurrentUnit();
  SetDebuggerMode(sdmTraceInto);
}

void THtScriptParser::RunUntilReturn() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugLastExecutedUnit = CurrentUnit();
  FDebugLastStackCount = int32_t(DebugStack.size());
  SetDebuggerMode(sdmUntilReturn);
}

void THtScriptParser::RuntoCursor(StringView unitName, int32_t line) {
  FDebugRuntoUnit = GetOrCreateUnit(unitName);
  fDebugRuntoLine = line;
  SetDebuggerMode(sdmGotoLine);
}

void THtScriptParser::RuntoFirstLine() {
  if (DebuggerMode() != sdmDisabled) SetDebuggerMode(sdmGotoFirstLine);
}

void THtScriptParser::Halt() {
  FHalt = true;
  if (Paused()) SetDebuggerMode(sdmNone);
}

THtBreakpoint* THtScriptParser::AddBreakPoint(StringView unitName, int32_t line, int32_t passCount,
                                              const String& condition) {
  return GetOrCreateUnit(unitName)->AddBreakPoint(line, passCount, condition);
}

void THtScriptParser::ToggleBreakpoint(StringView unitName, int32_t line) {
  GetOrCreateUnit(unitName)->ToggleBreakpoint(line);
}

bool THtScriptParser::HasCodeAt(StringView unitName, int32_t line) {
  return GetOrCreateUnit(unitName)->HasCodeAt(line);
}

TExVariable* THtScriptParser::GetDebugVariable(StringView name) {
  for (size_t i = DebugStack.size(); i-- > 0;) {
    const TScriptFunc* f = DebugStack[i];
    if (f->LocalVars)
      if (TExVariable* v = f->LocalVars->GetVariable(name, false)) return v;
  }
  return FindVariable(name, false);
}

bool THtScriptParser::BreakpointHit(THtBreakpoint& bp) {
  ++bp.Counter;
  if (bp.Counter < bp.PassCount) return false;
  if (bp.Condition.empty()) return true;
  try {
    const Variant v = Evaluate(bp.Condition);
    return v.VarType() == varBoolean && v.AsBoolean();
  } catch (const Exception& e) {
    // A condition that fails stops there and says why; it never ends the script.
    if (THtScriptDebugger* d = Debugger()) d->OnException(this, e);
    return true;
  }
}

void THtScriptParser::CheckDebugStop(bool assignTarget) {
  THtScriptDebugger* d = Debugger();
  if (!d || parseDepth_ > 0) return;
  const THtScriptDebuggerMode mode = DebuggerMode();
  if (mode == sdmDisabled) return;
  const int32_t line = CurrentLine();
  const int32_t pos = CurrentPos();
  THtScriptUnit* unit = CurrentUnit();
  const int32_t depth = int32_t(DebugStack.size());
  bool pause = false;
  switch (mode) {
    case sdmStepOver:
      pause = !(line == FDebugLastExecutedLine && pos < fDebugLastExecutedPos) &&
              !(FDebugLastStackCount != -1 && FDebugLastStackCount != depth);
      break;
    case sdmGotoFirstLine:
      pause = true;
      break;
    case sdmTraceInto:
      pause = line != FDebugLastExecutedLine || unit != FDebugLastExecutedUnit ||
              pos >= fDebugLastExecutedPos;
      break;
    case sdmGotoLine:
      pause = line == fDebugRuntoLine && unit == FDebugRuntoUnit;
      break;
    case sdmUntilReturn:
      pause = depth < FDebugLastStackCount;
      break;
    default:
      break;
  }
  if (pause) {
    SetDebuggerMode(sdmPaused);
  } else if (mode != sdmPaused && !assignTarget && unit && unit->BreakpointCount() > 0) {
    if (THtBreakpoint* bp = unit->GetBreakpointAt(line); bp && BreakpointHit(*bp))
      SetDebuggerMode(sdmPaused);
  }
  if (!Paused()) return;
  const bool mainThread = MainThread::IsMainThread();
  // While watch expressions run the mode is sdmDisabled, and the script still waits.
  auto resumed = [this] { return FDebuggerMode.load() != sdmPaused && !evaluating_.load(); };
  while (!resumed()) {
    if (mainThread) {
      if (THtScriptDebugger* dbg = Debugger()) dbg->ProcessMessages(this);
      std::unique_lock lock(debugLock_);
      debugWake_.wait_for(lock, std::chrono::milliseconds(10), resumed);
    } else {
      std::unique_lock lock(debugLock_);
      debugWake_.wait(lock, resumed);
    }
  }
}

bool THtScriptParser::ReportException(const Exception& e) {
  THtScriptDebugger* d = Debugger();
  if (!d || DebuggerMode() == sdmDisabled) return false;
  const std::exception_ptr current = std::current_exception();
  if (current && current == reportedException_) return false;
  reportedException_ = current;
  d->OnException(this, e);
  SetDebuggerMode(sdmPaused);
  CheckDebugStop();
  return true;
}

void THtScriptParser::CheckNotPaused() const {
  if (Paused()) throw EHtScriptException(u"Script is paused and cannot be destroyed");
}

}  // namespace ht
