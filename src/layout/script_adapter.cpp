/*
 * Collects script text piece by piece and runs it as one shared program, which is built when
 * something is first run. Event code, handler objects and functions called by name all go through
 * that program. Text has to be added before the first run, since later text is dropped.
 */
#include "layout/script_adapter.h"

#include "core/base/str_utils.h"
#include "layout/element.h"
#include "script/script_parser.h"
#include "script/script_values.h"

namespace ht {

THtLanguageScriptAdapter::THtLanguageScriptAdapter() = default;
THtLanguageScriptAdapter::~THtLanguageScriptAdapter() = default;

// The limits are set before Run, so the top-level code of the gathered text already runs under
// them.
THtScriptParser& THtLanguageScriptAdapter::Program() {
  if (!FProgram) {
    FProgram = std::make_unique<THtScriptParser>(FText);
    FProgram->Restricted = true;
    FProgram->AllowNativeCalls = false;
    FProgram->Run();
  }
  return *FProgram;
}

// The type is matched by substring: "text/javascript" and "application/ld+json" are dropped, while
// an empty type is taken.
void THtLanguageScriptAdapter::AddScript(StringView Script, StringView ScriptType) {
  const String type = AsciiLower(Trim(ScriptType));
  for (StringView other : {u"javascript", u"ecmascript", u"json", u"module"})
    if (type.find(other) != String::npos) return;
  if (FProgram) return;  // the program already runs
  FText += Script;
  // The line break keeps the next script from continuing this one's last line.
  FText += u"\r\n";
}

void THtLanguageScriptAdapter::Run(TElement* Element, StringView Event, StringView Code) {
  THtScriptParser& p = Program();
  p.SetVar(u"Sender", Element ? Element->ScriptHandle() : Variant::Null());
  p.SetVar(u"EventName", Variant(String(Event)));
  std::shared_ptr<TScriptFunc> f = p.CreateAnonymousFunction(Code);
  p.RunFunction(f.get(), {});
}

void THtLanguageScriptAdapter::RunFunction(TElement* Element, THtScriptObject Handler) {
  THtScriptParser& p = Program();
  p.SetVar(u"Sender", Element ? Element->ScriptHandle() : Variant::Null());
  // The handler must point to a TScriptFunc; the cast checks nothing.
  p.RunFunction(const_cast<TScriptFunc*>(static_cast<const TScriptFunc*>(Handler)), {});
}

Variant THtLanguageScriptAdapter::RunFunction(TElement*, StringView Func,
                                              std::vector<Variant> Params) {
  return Program().RunFunctionIfExists(Func, std::move(Params));
}

}  // namespace ht
