// THtScriptParser: one script program - its text, functions, classes, constants
// and global variables, the statement tree of its main block, and what is needed
// to run it and report errors with line numbers.
//
// Every program falls back on the process-wide library program (GetScriptGlobal)
// for functions, classes and constants it does not define itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "core/values/variant.h"
#include "script/script_registry.h"
#include "script/script_tokenizer.h"
#include "script/script_unit.h"
#include "script/script_values.h"

namespace ht {

class TScriptExpression;
class TScriptStatement;
class THtScriptGlobal;

enum THtScriptOption : uint8_t { soRequireVarDeclaration, soAutoFreeComponents };
using THtScriptOptions = EnumSet<THtScriptOption>;

// Deepest nesting of brackets, blocks and inline statements a text may use.
inline constexpr int32_t kMaxScriptNesting = 200;

class THtScriptParser {
 public:
  explicit THtScriptParser(String s = {});
  THtScriptParser(const THtScriptParser&) = delete;
  THtScriptParser& operator=(const THtScriptParser&) = delete;
  virtual ~THtScriptParser();

  // --- variables ---
  // Locals of the running function first, then the program's variables; with
  // Add a missing global is created (unless declarations are required and not
  // Force: then "Variable '%s' not declared").
  TExVariable* FindVariable(StringView name, bool add, bool force = false);
  void SetVar(StringView name, const Variant& value);
  // Null when there is no such variable (nothing is created).
  Variant GetVar(StringView name);

  // --- lookup (the program first, then the library) ---
  TScriptFunc* LookupFunction(StringView name) const;
  TScriptClass* FindScriptClass(StringView name) const;
  bool FindConst(StringView name, Variant& value) const;

  // --- errors ---
  // Run-time error: message + " at line N " + CR LF + call stack.
  [[noreturn]] void RaiseScriptError(const String& message);
  int32_t CurrentLine() const;
  int32_t CurrentPos() const;

  // Nesting guard of the parsers: "Expression too complex" past kMaxScriptNesting.
  void EnterNesting();
  void LeaveNesting() { --nesting_; }
  struct NestingGuard {
    explicit NestingGuard(THtScriptParser* p) : p_(p) { p_->EnterNesting(); }
    ~NestingGuard() { p_->LeaveNesting(); }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    THtScriptParser* p_;
  };

  // Parsers of constructs inside expressions (statements and functions).
  virtual std::shared_ptr<TScriptStatement> ParseInlineStatement();
  virtual std::shared_ptr<TScriptFunc> ParseAnonymousFunction();

  THtScriptGlobal* ScriptGlobal() const { return fScriptGlobal; }

  std::unique_ptr<TScriptTokenizer> Tokenizer;
  THtProcList ProcList;
  THtClassList FClassList;
  THtConstList fConstList;
  THtGetSetVarEvent fOnGetVar;
  THtGetSetVarEvent fOnSetVar;
  THtScriptGlobal* fScriptGlobal = nullptr;
  String fName;
  THtScriptOptions fOptions;
  TScriptFunc* LocalFunc = nullptr;
  TScriptFunc* MainLocalFunc = nullptr;
  bool FHalt = false;
  String Script;
  TExVariables Vars;
  int32_t ExceptionLine = 0;
  String ExceptionLineText;
  String ExceptionStack;
  TScriptExpression* CurrentExpression = nullptr;
  std::unique_ptr<THtScriptUnit> MainUnit;
  bool TolerantMode = false;
  // The script call stack: running functions and the line each was called from.
  std::vector<TScriptFunc*> DebugStack;
  std::vector<int32_t> DebugLineStack;

 protected:
  // The library itself is built without a library to fall back on.
  struct NoGlobal {};
  THtScriptParser(String s, NoGlobal);

 private:
  void Init(String s);
  int32_t nesting_ = 0;
};

// The library program: every program falls back on it.
class THtScriptGlobal : public THtScriptParser {
 public:
  THtScriptGlobal();
  // Fills the library (functions, classes, constants).
  virtual void RegisterAll();
};

// The library program, created on first use.
THtScriptGlobal* GetScriptGlobal();

}  // namespace ht
