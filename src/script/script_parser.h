// THtScriptParser: one script program - its text, functions, classes, constants
// and global variables, the statement tree of its main block, and what is needed
// to run it and report errors with line numbers.
//
// Every program falls back on the process-wide library program (GetScriptGlobal)
// for functions, classes and constants it does not define itself.
//
// Objects: a program owns the objects its scripts create (and those a host hands
// it with CreateObject); they die with the program or when a script frees them.
// Freeing an object the program does not own only clears the script's reference.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "core/values/reflect.h"
#include "core/values/variant.h"
#include "script/script_registry.h"
#include "script/script_tokenizer.h"
#include "script/script_unit.h"
#include "script/script_values.h"

namespace ht {

class TScriptExpression;
class TScriptStatement;
class TScriptStatementSequence;
class THtScriptGlobal;
struct THtAsyncHub;
class THtScriptDebugger;

enum THtScriptOption : uint8_t { soRequireVarDeclaration, soAutoFreeComponents };
using THtScriptOptions = EnumSet<THtScriptOption>;

// Deepest nesting of blocks and inline statements a text may use.
inline constexpr int32_t kMaxScriptNesting = 200;
// Deepest chain of script function calls.
inline constexpr int32_t kMaxScriptRecursion = 1000;

class THtScriptParser {
 public:
  explicit THtScriptParser(String s = {});
  THtScriptParser(const THtScriptParser&) = delete;
  THtScriptParser& operator=(const THtScriptParser&) = delete;
  virtual ~THtScriptParser();

  // --- life cycle ---
  // Header, declarations and the main block.
  void Parse();
  // Runs the main block (parsing first when needed).
  void Run();
  // Type-checking pass over functions and the main block.
  void Compile();
  // The program's script functions, then its main block, as JavaScript.
  String AsJScript();
  // Asks the running program to stop.
  void Halt() { FHalt = true; }
  // Calls a function of this program (not of the library): "Function %s not found".
  Variant RunFunction(StringView name, std::vector<Variant> params);
  Variant RunFunction(TScriptFunc* func, std::vector<Variant> params);
  // Null when the program has no such function; "Script is not parsed" before Parse.
  Variant RunFunctionIfExists(StringView name, std::vector<Variant> params);

  // --- variables ---
  // Locals of the running function first, then the program's variables; with
  // Add a missing global is created (unless declarations are required and not
  // Force: then "Variable '%s' not declared").
  TExVariable* FindVariable(StringView name, bool add, bool force = false);
  void SetVar(StringView name, const Variant& value);
  // Null when there is no such variable (nothing is created).
  Variant GetVar(StringView name);
  // A variable holding the object, typed by its script class.
  void SetObj(StringView name, const ReflectObject& obj);
  template <class T>
  void SetObj(StringView name, T* obj) {
    SetObj(name, obj ? Reflect::ObjectOf(obj) : ReflectObject{});
  }
  ReflectObject GetObj(StringView name);

  // --- objects ---
  // Adopts an object: it dies with the program (or when a script frees it).
  ReflectObject CreateObject(ReflectOwned obj);
  // Frees an adopted object; false (and nothing happens) for any other object.
  bool FreeObject(const ReflectObject& obj);
  bool OwnsObject(const ReflectObject& obj) const;
  // Stops owning an adopted object (it stays alive, for whoever takes it over);
  // false for any other object.
  bool ReleaseObject(const ReflectObject& obj);

  // --- registration and lookup (the program first, then the library) ---
  // A script class for a host class (an existing one is returned).
  TScriptClass* RegisterHostClass(const ReflectClass* cls, StringView name = {});
  // A routine working on the run stack (paramCount -1: any number).
  TScriptFunc* RegisterMagic(StringView name, int32_t paramCount, uint16_t resultType,
                             TMagicFunc fn, StringView declaration = {});
  TScriptFunc* LookupFunction(StringView name) const;
  TScriptClass* FindScriptClass(StringView name) const;
  // The script class of a host class or its nearest registered ancestor.
  TScriptClass* ScriptClassOf(const ReflectClass* cls) const;
  bool FindConst(StringView name, Variant& value) const;

  // --- parsing pieces (the statements use them) ---
  std::unique_ptr<TScriptExpression> NewExpression();
  void ParseConstSection();
  void ParseVarSection();
  TScriptFunc* ParseFunctionDeclaration(bool isGlobal, bool anonymous);
  // Name, parameters and result of a declaration (the current token is the
  // keyword); a global name already taken is "Duplicate function declaration: %s ".
  void ParseFunctionHeader(TScriptFunc* f, bool isGlobal, bool anonymous);
  // A host function from its declaration text ("Max(a, b: integer): integer"),
  // checked against the C++ arity; errors read "Error registering function %s: %s".
  std::unique_ptr<TScriptFunc> ParseRegistration(StringView declaration, int32_t arity,
                                                 bool isGlobal = true);
  // Removes every overload of a name; false when there is none.
  bool UnregisterFunc(StringView name) { return ProcList.Remove(name); }
  // This program's own function of that name (the library is not consulted).
  TScriptFunc* FindFunction(StringView name) const { return ProcList.FindProc(name); }
  // A value of the program's variables, or of an expression over them.
  Variant Evaluate(StringView expression);
  // A function from text: a whole "function ..." or a body with a result type.
  std::shared_ptr<TScriptFunc> CreateAnonymousFunction(StringView text, StringView resultType = {});
  // The value of the current literal or constant name token.
  Variant ParseConstValue();
  virtual std::shared_ptr<TScriptStatement> ParseInlineStatement();
  virtual std::shared_ptr<TScriptFunc> ParseAnonymousFunction();

  // --- errors ---
  // Run-time error: message + " at line N " + CR LF + call stack.
  [[noreturn]] void RaiseScriptError(const String& message);
  // Records the call stack and the first failing line (once per run).
  void FillExceptionInfo();
  int32_t CurrentLine() const;
  int32_t CurrentPos() const;
  void SetCurrentException(std::exception_ptr e, const ReflectObject& obj) {
    CurrentException = std::move(e);
    ExceptionObject = obj;
  }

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

  THtScriptGlobal* ScriptGlobal() const { return fScriptGlobal; }

  std::unique_ptr<TScriptTokenizer> Tokenizer;
  THtProcList ProcList;
  THtClassList FClassList;
  THtConstList fConstList;
  THtGetSetVarEvent fOnGetVar;
  THtGetSetVarEvent fOnSetVar;
  THtScriptGlobal* fScriptGlobal = nullptr;
  String fName;
  String FProgramName;
  THtScriptOptions fOptions;
  std::vector<TScriptFunc*> FLocalProcList;
  TScriptFunc* LocalFunc = nullptr;
  TScriptFunc* MainLocalFunc = nullptr;
  bool FHalt = false;
  // When above 0: the number of expression evaluations left before the program
  // halts itself (a budget for texts that must not run for ever).
  int64_t StepBudget = 0;
  String Script;
  TExVariables Vars;
  std::unique_ptr<TScriptStatementSequence> Tree;
  int32_t ExceptionLine = 0;
  String ExceptionLineText;
  String ExceptionStack;
  std::exception_ptr CurrentException;
  ReflectObject ExceptionObject;
  TScriptExpression* CurrentExpression = nullptr;
  // The native function being called (its binder reads the declared types).
  const TScriptFunc* CallingFunction = nullptr;
  // Supplies the text of a used unit; false when there is none.
  std::function<bool(THtScriptParser& sender, const String& unitName, String& unitText)> OnGetUnit;
  // Functions declared "external" may load native libraries only when the host allows it.
  bool AllowNativeCalls = false;
  // The profile of outside documents and templates: no native calls and none of the
  // library's file, folder, process or network functions and classes, except the
  // names the host lists in AllowedNames.
  bool Restricted = false;
  std::vector<String> AllowedNames;
  bool IsAllowed(StringView name) const;
  // Messages of the script's console object (log, info, warn, error, assert, timeend).
  std::function<void(uint8_t type, const String& text)> OnConsoleLog;
  std::unique_ptr<THtScriptUnit> MainUnit;
  // Used units, in the order they were loaded.
  std::vector<std::unique_ptr<THtScriptUnit>> FUnits;
  THtScriptUnit* UnitbyName(StringView name) const;
  // The main unit or a used unit by name; a missing one is created empty.
  THtScriptUnit* GetOrCreateUnit(StringView name);
  void RemoveBreakpoint(StringView unitName, int32_t line) {
    GetOrCreateUnit(unitName)->RemoveBreakpoint(line);
  }
  // The debugger this program reports to (the host's; not owned); when null, the
  // process-wide default one (THtScriptDebugger::Default) if installed.
  THtScriptDebugger* InstanceDebugger = nullptr;
  THtScriptDebugger* Debugger() const;
  // Loads and parses a used unit once (its declarations only); "Unit %s not found"
  // when no handler supplies it, "Circular unit reference: %s" for a cycle.
  void LoadUsedUnit(const String& name);
  bool TolerantMode = false;
  // Live asynchronous calls and timers (script_async.h), made on first use.
  std::shared_ptr<THtAsyncHub> AsyncHub;
  // Held while script code of this program runs (the main block, RunFunction, and
  // background functions of Async), so that threads take turns.
  std::recursive_mutex RunLock;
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
  std::vector<ReflectOwned> ownedObjects_;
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
