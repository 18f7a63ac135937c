// The interface a host debugger implements: the program reports its runs, stops and
// errors to it. The program sits above this header; the visualizers the debugger
// windows use (script_debugger.h) sit above the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {

class THtScriptParser;
class TScriptFunc;
class THtXMLNode;

// The host's debugger window; its operations are the host's business.
class IHtDebuggerWindow {
 public:
  virtual ~IHtDebuggerWindow() = default;
};

class THtScriptDebugger {
 public:
  explicit THtScriptDebugger(std::shared_ptr<IHtDebuggerWindow> window = nullptr)
      : Window(std::move(window)) {}
  virtual ~THtScriptDebugger() = default;

  virtual void OnCreate(THtScriptParser*) {}
  virtual void OnDestroy(THtScriptParser*) {}
  virtual void OnRun(THtScriptParser*) {}
  virtual void OnRunFunction(THtScriptParser*, TScriptFunc*, const Variant&) {}
  virtual void OnStop(THtScriptParser*) {}
  virtual void OnPause(THtScriptParser*) {}
  virtual void OnResume(THtScriptParser*) {}
  virtual void OnException(THtScriptParser*, const Exception&) {}
  virtual void ProcessMessages(THtScriptParser*) {}
  virtual void OnConsoleLog(THtScriptParser*, uint8_t /*messageType*/, const String&) {}
  virtual bool Paused() = 0;
  virtual std::vector<uint8_t> GetLinesAttributes(const String& scriptUnitName) = 0;
  virtual void ToggleBreakpoint(const String& scriptUnitName, int32_t line) = 0;
  virtual std::unique_ptr<THtXMLNode> GetBreakpoints() = 0;
  virtual void SetBreakpoint(const String& scriptUnitName, int32_t line, int32_t passCount,
                             const String& condition, const String& scriptId) = 0;
  virtual String GetDebugVariable(const String& name) = 0;
  virtual String GetDebugObject(int64_t objectAddr, int32_t level) = 0;
  virtual void ContinueExecution() = 0;
  virtual void RuntoCursor(const String& scriptUnitName, int32_t line) = 0;
  virtual void RunUntilReturn() = 0;
  virtual void StepOver() = 0;
  virtual void TraceInto() = 0;
  virtual String Evaluate(const String& expression) = 0;
  virtual void GetStack(std::vector<String>& lines) = 0;

  std::shared_ptr<IHtDebuggerWindow> Window;

  // The debugger of programs that have none of their own (none by default; the
  // caller keeps it alive while installed).
  static THtScriptDebugger* Default() { return defaultDebugger_.load(std::memory_order_acquire); }
  static void SetDefault(THtScriptDebugger* debugger) { defaultDebugger_.store(debugger); }

 private:
  static inline std::atomic<THtScriptDebugger*> defaultDebugger_{nullptr};
};

// A debugger without a window: it pauses nothing, keeps no breakpoints and answers
// nothing; hosts that only follow a program's events (console output, errors, the
// checkpoint's ProcessMessages) override what they need.
class THtSilentScriptDebugger : public THtScriptDebugger {
 public:
  using THtScriptDebugger::THtScriptDebugger;
  bool Paused() override;
  std::vector<uint8_t> GetLinesAttributes(const String&) override;
  void ToggleBreakpoint(const String&, int32_t) override;
  std::unique_ptr<THtXMLNode> GetBreakpoints() override;
  void SetBreakpoint(const String&, int32_t, int32_t, const String&, const String&) override;
  String GetDebugVariable(const String&) override;
  String GetDebugObject(int64_t, int32_t) override;
  void ContinueExecution() override;
  void RuntoCursor(const String&, int32_t) override;
  void RunUntilReturn() override;
  void StepOver() override;
  void TraceInto() override;
  String Evaluate(const String&) override;
  void GetStack(std::vector<String>&) override;
};

}  // namespace ht
