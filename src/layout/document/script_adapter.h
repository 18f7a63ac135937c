// A script adapter on the engine's own script language.
//
// The document's scripts make one program, parsed on first use. Documents come
// from outside, so the program runs in the restricted profile (no file, folder,
// process, network or native calls unless the host names them in AllowedNames).
// Event code runs as a function body with the variables Sender (the element) and
// EventName; elements reach scripts as checked object handles. Each run (the main
// block, each event handler, timer and background call) has the limits of the
// element's document's configuration (ScriptLimits), else the adapter's own, and
// ends with a script error past them.
#pragma once

#include <memory>

#include "layout/document/element_events.h"
#include "script/script_limits.h"

namespace ht {

class THtScriptParser;
class TScriptFunc;

class THtLanguageScriptAdapter : public THtScriptAdapter {
 public:
  THtLanguageScriptAdapter();
  ~THtLanguageScriptAdapter() override;

  // Scripts of other languages (types naming JavaScript, ECMAScript, JSON or a
  // module) are left out; the rest is appended to the program's text.
  void AddScript(StringView Script, StringView ScriptType) override;
  // Parses the program now, so that a broken script shows when the document is
  // parsed; its main block waits for the load or the first run.
  void Compile() override;
  // Under the document's limits: the main block (when it has not run yet), then
  // the "onload" code of the document's body (else of the document itself) as
  // the handler of "load".
  void OnLoad(THtDocument* ADocument) override;
  // Code runs with Sender := the element and EventName := Event.
  void Run(TElement* Element, StringView Event, StringView Code) override;
  // Handler is a TScriptFunc of the program; it gets no arguments.
  void RunFunction(TElement* Element, THtScriptObject Handler) override;
  // A function of the program; Null when it has none.
  Variant RunFunction(TElement* Element, StringView Func, std::vector<Variant> Params) override;

  // The program: the scripts added so far, parsed and their main block run on
  // first use (scripts added later are left out).
  THtScriptParser& Program();
  // The program parsed, its main block not run by this call.
  THtScriptParser& Parsed();

  // The limits of runs that no document's configuration gives.
  THtScriptLimits Limits = THtScriptLimits::Document();

 private:
  // The element's document's limits become the adapter's and the program's.
  void UseLimitsOf(const TElement* Element);
  std::unique_ptr<THtScriptParser> FProgram;
  bool FMainRun = false;
  String FText;
};

}  // namespace ht
