#include "script/script_parser.h"

#include <mutex>

#include "script/script_expression.h"
#include "script/script_statements.h"

namespace ht {

THtScriptParser::THtScriptParser(String s) : Vars(&fOnGetVar, &fOnSetVar) {
  fScriptGlobal = GetScriptGlobal();
  Init(std::move(s));
}

THtScriptParser::THtScriptParser(String s, NoGlobal) : Vars(&fOnGetVar, &fOnSetVar) {
  Init(std::move(s));
}

void THtScriptParser::Init(String s) {
  Script = std::move(s);
  Tokenizer = std::make_unique<TScriptTokenizer>(Script);
  Tokenizer->FParser = this;
  Tokenizer->OnError = [this](TScriptTokenizer&, const String&) { return TolerantMode; };
  MainUnit = std::make_unique<THtScriptUnit>(u"Program");
  MainUnit->UnitText = Script;
  Tokenizer->ScriptUnit = MainUnit.get();
}

THtScriptParser::~THtScriptParser() = default;

TExVariable* THtScriptParser::FindVariable(StringView name, bool add, bool force) {
  if (MainLocalFunc && MainLocalFunc->LocalVars)
    if (TExVariable* v = MainLocalFunc->LocalVars->GetVariable(name, false)) return v;
  if (LocalFunc && LocalFunc->LocalVars)
    if (TExVariable* v = LocalFunc->LocalVars->GetVariable(name, false)) return v;
  const bool require = fOptions.contains(soRequireVarDeclaration);
  TExVariable* v = Vars.GetVariable(name, add && (force || !require));
  if (!v && add && require) {
    Tokenizer->RaiseTokenizerError(u"Variable '" + String(name) + u"' not declared");
    v = Vars.GetVariable(name, true);
  }
  return v;
}

void THtScriptParser::SetVar(StringView name, const Variant& value) {
  Vars.GetVariable(name, true)->SetValue(value);
}

Variant THtScriptParser::GetVar(StringView name) {
  TExVariable* v = Vars.GetVariable(name, false);
  return v ? v->Value() : Variant::Null();
}

TScriptFunc* THtScriptParser::LookupFunction(StringView name) const {
  if (TScriptFunc* f = ProcList.FindProc(name)) return f;
  if (fScriptGlobal && fScriptGlobal != this) return fScriptGlobal->ProcList.FindProc(name);
  return nullptr;
}

TScriptClass* THtScriptParser::FindScriptClass(StringView name) const {
  if (TScriptClass* c = FClassList.FindClass(name)) return c;
  if (fScriptGlobal && fScriptGlobal != this) return fScriptGlobal->FClassList.FindClass(name);
  return nullptr;
}

bool THtScriptParser::FindConst(StringView name, Variant& value) const {
  if (fConstList.FindConst(name, value)) return true;
  return fScriptGlobal && fScriptGlobal != this && fScriptGlobal->fConstList.FindConst(name, value);
}

int32_t THtScriptParser::CurrentLine() const {
  return CurrentExpression ? CurrentExpression->Line : -1;
}

int32_t THtScriptParser::CurrentPos() const {
  return CurrentExpression ? CurrentExpression->ScriptPos : -1;
}

void THtScriptParser::RaiseScriptError(const String& message) {
  const int32_t line = CurrentLine();
  if (ExceptionStack.empty()) {
    for (size_t i = 0; i < DebugStack.size(); ++i) {
      const TScriptFunc* f = DebugStack[i];
      if (f->ScriptUnit && f->ScriptUnit != MainUnit.get())
        ExceptionStack += f->ScriptUnit->ScriptUnitName() + u".";
      ExceptionStack += f->Name() + u" [" +
                        IntToStr(i < DebugLineStack.size() ? DebugLineStack[i] : 0) + u"]\r\n";
    }
  }
  if (ExceptionLine == 0) {
    ExceptionLine = line;
    THtScriptUnit* unit = CurrentExpression && CurrentExpression->ScriptUnit
                              ? CurrentExpression->ScriptUnit
                              : MainUnit.get();
    ExceptionLineText = unit ? unit->GetLine(line) : String();
  }
  EHtScriptException e(message + u" at line " + IntToStr(line) + u" \r\n" + ExceptionStack);
  e.Sender = this;
  e.Line = line;
  e.SourcePos = CurrentPos();
  e.LastLineText = ExceptionLineText;
  e.ExceptionStack = ExceptionStack;
  if (CurrentExpression && CurrentExpression->ScriptUnit)
    e.ScriptUnit = CurrentExpression->ScriptUnit->ScriptUnitName();
  throw e;
}

void THtScriptParser::EnterNesting() {
  if (nesting_ >= kMaxScriptNesting) Tokenizer->RaiseFatalError(u"Expression too complex");
  ++nesting_;
}

std::shared_ptr<TScriptStatement> THtScriptParser::ParseInlineStatement() {
  Tokenizer->RaiseTokenError(u"; expected");
  return nullptr;
}

std::shared_ptr<TScriptFunc> THtScriptParser::ParseAnonymousFunction() {
  Tokenizer->RaiseTokenError(u"; expected");
  return nullptr;
}

// ---------------------------------------------------------------------------

THtScriptGlobal::THtScriptGlobal() : THtScriptParser(String(), NoGlobal{}) {
  fScriptGlobal = this;
}

void THtScriptGlobal::RegisterAll() {}

THtScriptGlobal* GetScriptGlobal() {
  static THtScriptGlobal* global = [] {
    BuildReservedWordTable();
    auto* g = new THtScriptGlobal();  // lives to the end of the process
    g->RegisterAll();
    return g;
  }();
  return global;
}

}  // namespace ht
