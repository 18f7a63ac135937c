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
//
// Layers of the script engine, from the bottom: values, limits, units, the
// tokenizer, and the string-list and console classes of the library (script_classes.h,
// which need nothing of the engine); the table of live async calls
// (script_async_hub.h) and the debugger interface (script_debugger_interface.h) that
// the program stops and reports to.
// Above them one ring is part of the model and stays: the program (this class), its
// functions and classes (registry), its statements and expressions, and the objects
// scripts create. A program owns its functions, statement tree and objects;
// a function owns its body; statements and expressions run against the program
// that holds them, and a raise carries an object the program owns to the except
// part that catches it. Evaluation and the JavaScript writer are sources of the
// expressions. The library sits above the program: host binding, containers,
// async calls and timers, debugger visualizers, files, node classes, the core and
// further functions and the program class, registered into the global program
// (THtScriptGlobal::RegisterAll, in script_library.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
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
#include "script/script_debugger_interface.h"
#include "script/script_limits.h"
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
struct THtTypeStackItem;

enum THtScriptOption : uint8_t { soRequireVarDeclaration, soAutoFreeComponents };

// How a program under a debugger goes on: running, paused, stepping to the next
// expression (over calls, into them, out of the function), running to a line or to
// the first expression; sdmDisabled never stops (watch expressions run so).
enum THtScriptDebuggerMode : uint8_t {
  sdmNone,
  sdmPaused,
  sdmStepOver,
  sdmTraceInto,
  sdmGotoLine,
  sdmGotoFirstLine,
  sdmUntilReturn,
  sdmDisabled
};
using THtScriptOptions = EnumSet<THtScriptOption>;

// Deepest nesting of blocks and inline statements a text may use.
inline constexpr int32_t kMaxScriptNesting = 200;
// Deepest chain of script function calls on one thread (all programs together).
inline constexpr int32_t kMaxScriptRecursion = 1000;

// Guards one call of a script function: "Too deep recursion in function %s" when
// kMaxScriptRecursion calls are in progress on this thread, or when the thread's
// native stack is nearly used up.
class TScriptCallGuard {
 public:
  TScriptCallGuard(THtScriptParser* parser, const String& name);
  ~TScriptCallGuard();
  TScriptCallGuard(const TScriptCallGuard&) = delete;
  TScriptCallGuard& operator=(const TScriptCallGuard&) = delete;
};
// True when the calling thread's native stack has less room left than script code
// may need for one more call.
bool NativeStackLow();
// Sleeps ms milliseconds, or until the time budget of the run in progress on this
// thread ends (its next step then ends the run).
void SleepWithinRun(int32_t ms);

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
  // Type-checking pass over functions and the main block (the types themselves are
  // checked in tolerant mode only; warnings go to the units).
  void Compile();
  // Told of each typed step of the check: a variable, a member call on an object;
  // resultType is the type entry on top of the stack.
  std::function<void(THtScriptParser* Sender, TScriptExpression* Ex, int32_t ItemIndex,
                     THtTypeStackItem& ResultType)>
      OnExpressionCompile;

  // --- the editor's questions (script_completion.cpp); positions from 1 ---
  // The expression of a unit, and the index of its item, at a position: in a
  // function of the program that belongs to the unit, else in the main block (main
  // unit only).
  bool GetExpressionAt(THtScriptUnit* unit, int32_t scriptPos, TScriptExpression*& ex,
                       int32_t& itemIndex);
  // The function of the unit whose body holds the position.
  bool GetFunctionAt(THtScriptUnit* unit, int32_t scriptPos, TScriptFunc*& res);
  // Completion lines: the members after "obj." or "TClass.", else variables ("var x:
  // Integer"), function declarations and classes ("class TStringList") whose names
  // start with filter (case ignored); in the order the registries give them.
  void GetCompletionAt(THtScriptUnit* unit, int32_t scriptPos, std::vector<String>& list,
                       StringView filter);
  // The class-level members of the class the item at the position works on.
  void GetVariableCompletionAt(THtScriptUnit* unit, int32_t scriptPos,
                               std::vector<String>& list, StringView filter);
  // The declaration of the call whose arguments hold the position; "" when none.
  String GetFunctionHintAt(THtScriptUnit* unit, int32_t scriptPos);
  // Always an empty token: the editor tokenizes its text itself.
  TScriptToken GetTokenAt(THtScriptUnit* unit, int32_t scriptPos);
  // The program's script functions, then its main block, as JavaScript.
  String AsJScript();
  // Asks the running program to stop; a paused program resumes to stop.
  void Halt();
  // Calls a function of this program (not of the library): "Function %s not found".
  Variant RunFunction(StringView name, std::vector<Variant> params);
  Variant RunFunction(TScriptFunc* func, std::vector<Variant> params);
  // The same, and the final values of the function's var parameters go back into
  // params (also when the function raises).
  Variant RunVarFunction(StringView name, std::vector<Variant>& params);
  Variant RunVarFunction(TScriptFunc* func, std::vector<Variant>& params);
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
  // The helper class of simple values of a type: "integer" for 2, 3 and 16 to 21,
  // "single" for 4, "double" for 5, "string" for 8, 256 and 258; else none.
  TScriptClass* HelperClassForType(int32_t code) const;
  // Sets the variable to the object and types it by its class (classType, else the
  // object's own; registered when missing), with the companion that checks calls on
  // it and lists its members (may be null). Without object and class the variable
  // only gets the value.
  void RegisterObject(StringView varName, const ReflectObject& value,
                      const ReflectClass* classType = nullptr,
                      std::shared_ptr<IScriptMetaClass> metaObject = nullptr);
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
  // Limits of each run of this program's code (script_limits.h); 0: none. A
  // program the host runs itself has none unless the host sets them; documents
  // set them.
  int64_t StepBudget = 0;
  int32_t TimeBudget = 0;
  int64_t MemoryBudget = 0;
  void SetLimits(const THtScriptLimits& limits) {
    StepBudget = limits.StepBudget;
    TimeBudget = limits.TimeBudget;
    MemoryBudget = limits.MemoryBudget;
  }
  THtScriptLimits Limits() const { return {StepBudget, TimeBudget, MemoryBudget}; }
  // One step of script code (an evaluation or a loop round): past the run's budget
  // "Script stopped: more than %d steps", "Script stopped: it ran longer than %d ms"
  // or "Script stopped: it used more than %d MB of memory".
  void Step() {
    if (budget_) CheckBudget();
  }
  // Held by every way into this program's code (the run lock held). The outermost
  // one starts the run's budget: the chain's when given (a new one is made in it when
  // empty), else a new one. A program run by another program's code on the same
  // thread gets no more than what is left of the other's budget.
  class RunScope {
   public:
    explicit RunScope(THtScriptParser& p, std::shared_ptr<THtRunBudget>* chain = nullptr);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

   private:
    THtScriptParser& p_;
    bool outer_ = false;
    THtRunBudget* enclosing_ = nullptr;
    int64_t startSteps_ = 0;
  };
  // The budget that timers and background calls started now continue: the running
  // chain's, when this run is a timer or background call; else none.
  std::shared_ptr<THtRunBudget> ChainBudget() const { return chainRun_ ? runBudget_ : nullptr; }
  // Errors of background functions, timers and completion functions (they have no
  // caller to raise to), on the main thread; without a handler they go to the
  // console as errors.
  std::function<void(const String& message)> OnAsyncError;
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

  // --- debugger stepping (script_stepping.cpp) ---
  // The mode is atomic: the debugger may change it from another thread than the
  // one running (and waiting in) the script. Entering and leaving sdmPaused tells
  // the debugger (OnPause, OnResume) and wakes a waiting script.
  THtScriptDebuggerMode DebuggerMode() const { return FDebuggerMode.load(); }
  void SetDebuggerMode(THtScriptDebuggerMode value);
  bool Paused() const { return DebuggerMode() == sdmPaused; }
  void Continue() { SetDebuggerMode(sdmNone); }
  void StepOver();
  void TraceInto();
  void RunUntilReturn();
  void RuntoFirstLine();
  // Runs to a zero-based line of a unit (created empty when missing).
  void RuntoCursor(StringView unitName, int32_t line);
  // Breakpoints of a unit by name (the unit is created empty when missing).
  THtBreakpoint* AddBreakPoint(StringView unitName, int32_t line, int32_t passCount,
                               const String& condition);
  void ToggleBreakpoint(StringView unitName, int32_t line);
  bool HasCodeAt(StringView unitName, int32_t line);
  // The innermost running function's local of that name, else the program's
  // variable (no creation); null when there is none.
  TExVariable* GetDebugVariable(StringView name);
  // The unit of the expression being evaluated (the main unit when there is none).
  THtScriptUnit* CurrentUnit() const;
  // The checkpoint the evaluator passes before every expression: with no debugger
  // attached one atomic load and nothing else. Assignment targets take no
  // breakpoint (their statement's value expression took it).
  void DebugCheckpoint(bool assignTarget = false) {
    if (InstanceDebugger || THtScriptDebugger::Default()) CheckDebugStop(assignTarget);
  }
  void CheckDebugStop(bool assignTarget = false);
  // Passes one arrival at a breakpoint: true when it should stop.
  bool BreakpointHit(THtBreakpoint& bp);
  // Tells the debugger of an error once (and pauses there); false when it was told
  // of this very error before or there is no debugger.
  bool ReportException(const Exception& e);
  // A program must not be freed while paused: "Script is paused and cannot be
  // destroyed". Hosts call this before freeing one (a destructor cannot refuse).
  void CheckNotPaused() const;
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
  void CheckBudget();
  // Reads the clock for the run's deadline and the memory in use, and sets
  // how many steps go before the next reading.
  static void Sample(THtRunBudget& b);
  int32_t nesting_ = 0;
  // The running run's budget (null: not running, or no limits); guarded by RunLock.
  int32_t runDepth_ = 0;
  std::shared_ptr<THtRunBudget> runBudget_;
  THtRunBudget* budget_ = nullptr;
  bool chainRun_ = false;
  std::vector<ReflectOwned> ownedObjects_;
  std::shared_ptr<const bool> lifeToken_ = std::make_shared<const bool>(true);
  // Stepping state: where the step started and where it runs to.
  std::atomic<THtScriptDebuggerMode> FDebuggerMode{sdmNone};
  int32_t FDebugLastExecutedLine = -1;
  int32_t fDebugLastExecutedPos = -1;
  THtScriptUnit* FDebugLastExecutedUnit = nullptr;
  int32_t fDebugRuntoLine = -1;
  THtScriptUnit* FDebugRuntoUnit = nullptr;
  int32_t FDebugLastStackCount = -1;
  // Watch expressions are being evaluated (a waiting script stays paused).
  std::atomic<bool> evaluating_{false};
  std::mutex debugLock_;
  std::condition_variable debugWake_;
  // The error the debugger was last told of.
  std::exception_ptr reportedException_;
  int32_t parseDepth_ = 0;

 public:
  // Expires when the program begins to die: what outlives it (event handlers)
  // checks it before touching the program.
  std::weak_ptr<const bool> LifeToken() const { return lifeToken_; }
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
