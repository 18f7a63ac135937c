/*
 * Gathers script text, turns it into a parser on first use and runs event code and functions
 * through it. The stages build on each other: text is taken only while there is no parser, Parsed
 * makes it, and Program adds the single run of the main block. The run methods call UseLimitsOf
 * first, so the limits are in place before a main block that is still due starts.
 */
#include "layout/document/script_adapter.h"

#include "core/base/str_utils.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "script/script_parser.h"
#include "script/script_values.h"

namespace ht {

THtLanguageScriptAdapter::THtLanguageScriptAdapter() = default;
THtLanguageScriptAdapter::~THtLanguageScriptAdapter() = default;

THtScriptParser& THtLanguageScriptAdapter::Parsed() {
  if (!FProgram) {
    // FProgram is filled before Parse, so if Parse throws, later calls return this parser and do
    // not parse again.
    FProgram = std::make_unique<THtScriptParser>(FText);
    FProgram->Restricted = true;
    FProgram->AllowNativeCalls = false;
    FProgram->SetLimits(Limits);
    FProgram->Parse();
  }
  return *FProgram;
}

THtScriptParser& THtLanguageScriptAdapter::Program() {
  THtScriptParser& p = Parsed();
  if (!FMainRun) {
    // Once, also when it fails: the functions stay callable.
    FMainRun = true;
    // A call that comes back here while the main block runs finds FMainRun set and does not start
    // it again.
    p.Run();
  }
  return p;
}

void THtLanguageScriptAdapter::UseLimitsOf(const TElement* Element) {
  if (const THtDocument* d = Element ? Element->Document() : nullptr) Limits = d->Config().ScriptLimits;
  if (FProgram) {
    std::lock_guard<std::recursive_mutex> running(FProgram->RunLock);  // a worker may read them
    FProgram->SetLimits(Limits);
  }
}

void THtLanguageScriptAdapter::AddScript(StringView Script, StringView ScriptType) {
  const String type = AsciiLower(Trim(ScriptType));
  // Matched as substrings: "text/JavaScript" and "application/ld+json" are both left out, while an
  // empty type is taken.
  for (StringView other : {u"javascript", u"ecmascript", u"json", u"module"})
    if (type.find(other) != String::npos) return;
  if (FProgram) return;  // the program already runs
  FText += Script;
  // Keeps a script's last line from joining the next script's first.
  FText += u"\r\n";
}

void THtLanguageScriptAdapter::Compile() {
  Parsed();
}

void THtLanguageScriptAdapter::OnLoad(THtDocument* ADocument) {
  if (!ADocument) return;
  UseLimitsOf(ADocument);
  Program();
  TElement* target = ADocument->BodyElement ? ADocument->BodyElement : ADocument;
  String code = target->GetAttribute(u"onload");
  if (code.empty() && target != ADocument) {
    target = ADocument;
    code = target->GetAttribute(u"onload");
  }
  if (!Trim(code).empty()) Run(target, u"load", code);
}

void THtLanguageScriptAdapter::Run(TElement* Element, StringView Event, StringView Code) {
  UseLimitsOf(Element);
  THtScriptParser& p = Program();
  p.SetVar(u"Sender", Element ? Element->ScriptHandle() : Variant::Null());
  p.SetVar(u"EventName", Variant(String(Event)));
  std::shared_ptr<TScriptFunc> f = p.CreateAnonymousFunction(Code);
  p.RunFunction(f.get(), {});
}

void THtLanguageScriptAdapter::RunFunction(TElement* Element, THtScriptObject Handler) {
  UseLimitsOf(Element);
  THtScriptParser& p = Program();
  // EventName is not set here and keeps the value of the last Run.
  p.SetVar(u"Sender", Element ? Element->ScriptHandle() : Variant::Null());
  p.RunFunction(const_cast<TScriptFunc*>(static_cast<const TScriptFunc*>(Handler)), {});
}

Variant THtLanguageScriptAdapter::RunFunction(TElement* Element, StringView Func,
                                              std::vector<Variant> Params) {
  UseLimitsOf(Element);
  return Program().RunFunctionIfExists(Func, std::move(Params));
}

}  // namespace ht
