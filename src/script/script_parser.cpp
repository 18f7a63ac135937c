/*
 * Turns script text into a statement tree, runs it, and keeps the program's names, objects, errors
 * and limits. Parse takes a tokenizer through the declarations to the main block, filling
 * ProcList, fConstList and Vars; function, class and constant lookups that miss fall back to the
 * shared library program. Used units, registrations and evaluated snippets are read by a temporary
 * tokenizer, and the former one must be put back afterwards. Run and RunFunction hold RunLock and
 * open a RunScope, which sets up the budget that CheckBudget then spends.
 */
#include "script/script_parser.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "script/script_async_hub.h"
#include "script/script_debugger_interface.h"
#include "script/script_expression.h"
#include "script/script_statements.h"
#include "script/script_values.h"

namespace ht {

THtScriptParser::THtScriptParser(String s) : Vars(&fOnGetVar, &fOnSetVar) {
  fScriptGlobal = GetScriptGlobal();
  Init(std::move(s));
  // The library's global values (console, ...) are copied by value.
  for (int32_t i = 0; i < fScriptGlobal->Vars.Count(); ++i) {
    TExVariable* g = fScriptGlobal->Vars.Variables(i);
    TExVariable* v = Vars.GetVariable(g->Name, true);
    v->FValue = g->FValue;
    v->SetDataType(g->DataType(), g->DataClass());
    v->FMetaObject = g->FMetaObject;
  }
}

// For the library program itself. It must not call GetScriptGlobal, which is still building that
// very object; THtScriptGlobal fills in fScriptGlobal afterwards.
THtScriptParser::THtScriptParser(String s, NoGlobal) : Vars(&fOnGetVar, &fOnSetVar) {
  Init(std::move(s));
}

void THtScriptParser::Init(String s) {
  Script = std::move(s);
  Tokenizer = std::make_unique<TScriptTokenizer>(Script);
  Tokenizer->FParser = this;
  // In tolerant mode an error becomes a warning on the unit being read and parsing goes on. This
  // is why code after a RaiseTokenizerError call still has to produce a usable result, as
  // FindVariable and ParseConstValue do.
  Tokenizer->OnError = [this](TScriptTokenizer& tk, const String& message) {
    if (!TolerantMode) return false;
    if (tk.ScriptUnit)
      tk.ScriptUnit->AddWarning(message, tk.Token.Line, tk.Token.StartPos, tk.Token.EndPos,
                                THtWarningType::swtError);
    return true;
  };
  MainUnit = std::make_unique<THtScriptUnit>(u"Program");
  MainUnit->UnitText = Script;
  Tokenizer->ScriptUnit = MainUnit.get();
}

THtScriptParser::~THtScriptParser() {
  // The order matters: the debugger hears of the end while the program is still whole, background
  // work is finished next, and only then is the tree it may be executing released.
  lifeToken_.reset();
  if (THtScriptDebugger* d = Debugger()) d->OnDestroy(this);
  // A background function paused in the debugger must finish before the program
  // goes (ShutdownAsync waits for it): from now on nothing stops.
  {
    // The mode changes under the lock so that a paused thread cannot miss it between testing the
    // mode and going to sleep; the notify below then wakes it.
    std::lock_guard guard(debugLock_);
    FDebuggerMode.store(sdmDisabled);
  }
  debugWake_.notify_all();
  if (AsyncHub) ShutdownAsync(*AsyncHub);
  Tree.reset();
  // Instances are forgotten before they are deleted, as in FreeObject, so that ScriptObjects keeps
  // no address of a dead object.
  for (auto it = ownedObjects_.rbegin(); it != ownedObjects_.rend(); ++it)
    ScriptObjects::Forget(it->Object().Instance);
  ownedObjects_.clear();
}

// ---------------------------------------------------------------------------
// Limits of a run

namespace {

// The budget of the run in progress on this thread (of whichever program).
thread_local THtRunBudget* threadBudget = nullptr;
// Script function calls in progress on this thread.
thread_local int32_t threadCallDepth = 0;

// The lowest address script code may bring the thread's stack to: the room
// below it is kept for the host code a call runs (library functions, errors).
uintptr_t StackFloor() {
  // Computed once per thread, with 0 meaning not yet known. With an 8 MB stack the reserve is the
  // smaller of 2 MB and 1 MB, so scripts may use the upper 7 MB; with a 1 MB stack a quarter, 256
  // KB, is held back.
  thread_local uintptr_t floor = 0;
  if (floor) return floor;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // If the thread's attributes cannot be read, 8 MB below the current frame is assumed.
  size_t size = 8u << 20;
  uintptr_t top = here;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t sz = 0;
    if (pthread_attr_getstack(&attr, &addr, &sz) == 0 && addr && sz > 0) {
      top = reinterpret_cast<uintptr_t>(addr) + sz;
      size = sz;
    }
    pthread_attr_destroy(&attr);
  }
  // An unlimited stack is used as if it were 64 MB.
  size = std::min<size_t>(size, 64u << 20);
  if (top < here) top = here;
  const size_t reserve = std::min<size_t>(size / 4, 1u << 20);
  // The comparison avoids unsigned wraparound when the stack top is a smaller number than the
  // assumed size.
  floor = top > size ? top - size + reserve : reserve;
  return floor;
}

}  // namespace

// The stack grows towards lower addresses, so a frame below the floor has used up the room scripts
// may take.
bool NativeStackLow() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < StackFloor();
}

// Never sleeps past the deadline of the run. With 2 seconds left, a sleep of 10 seconds ends after
// 2 and marks the budget expired, so the next CheckBudget raises the error. Negative times count
// as 0.
void SleepWithinRun(int32_t ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  THtRunBudget* b = threadBudget;
  const bool limited = b && b->HasDeadline() && b->Deadline < until;
  if (limited) until = b->Deadline;
  std::this_thread::sleep_until(until);
  if (limited) b->Expired = true;
}

// Both tests come before the increment: when the constructor throws, the destructor does not run,
// and the depth must not have been raised.
TScriptCallGuard::TScriptCallGuard(THtScriptParser* parser, const String& name) {
  if (threadCallDepth >= kMaxScriptRecursion || NativeStackLow())
    parser->RaiseScriptError(u"Too deep recursion in function " + name);
  ++threadCallDepth;
}

TScriptCallGuard::~TScriptCallGuard() {
  --threadCallDepth;
}

// Opens a run. A call back into a program that is already running joins the run in progress; only
// the outermost scope sets a budget up. With a chain, the first run stores its budget there and
// later runs go on with the same steps and deadline.
THtScriptParser::RunScope::RunScope(THtScriptParser& p, std::shared_ptr<THtRunBudget>* chain)
    : p_(p) {
  if (p.runDepth_++ > 0) return;
  outer_ = true;
  // The budget of another program whose run started this one on the same thread, or null. The new
  // run may not get more than that one has left.
  enclosing_ = threadBudget;
  std::shared_ptr<THtRunBudget> b = chain ? *chain : nullptr;
  const auto now = std::chrono::steady_clock::now();
  if (b) {
    // The next run of a chain: its memory is counted from here.
    b->MemoryAtStart = b->BoundsMemory() ? MemoryInUse() : 0;
    b->OverMemory = false;
  } else if (p.StepBudget > 0 || p.TimeBudget > 0 || p.MemoryBudget > 0 || enclosing_) {
    b = std::make_shared<THtRunBudget>();
    // Negative limits are treated as 0, which means no limit.
    b->StepBudget = std::max<int64_t>(p.StepBudget, 0);
    b->TimeBudget = std::max(p.TimeBudget, 0);
    b->StepsLeft = b->StepBudget;
    b->Deadline = now + std::chrono::milliseconds(b->TimeBudget);
    b->MemoryBudget = std::max<int64_t>(p.MemoryBudget, 0);
    // A program the run started counts its memory for that run.
    if (enclosing_ && enclosing_->BoundsMemory() &&
        (!b->BoundsMemory() || enclosing_->MemoryBudget <= b->MemoryBudget)) {
      // The start reading is taken over together with the limit, so that memory the calling run
      // had already gained still counts.
      b->MemoryBudget = enclosing_->MemoryBudget;
      b->MemoryAtStart = enclosing_->MemoryAtStart;
    } else if (b->BoundsMemory()) {
      b->MemoryAtStart = MemoryInUse();
    }
    // No more than what is left of the run that called this program.
    if (enclosing_ && enclosing_->CountsSteps() &&
        (!b->CountsSteps() || enclosing_->StepsLeft < b->StepsLeft)) {
      // A program allowed 5000 steps, started by a run with 300 of 1000 left, gets StepsLeft 300.
      // StepBudget becomes 1000, so that the error message names the limit that was really met.
      b->StepBudget = enclosing_->StepBudget;
      b->StepsLeft = std::max<int64_t>(enclosing_->StepsLeft, 0);
    }
    if (enclosing_ && enclosing_->HasDeadline() &&
        (!b->HasDeadline() || enclosing_->Deadline < b->Deadline)) {
      // The earlier deadline wins, so a nested program cannot prolong its caller's time.
      b->TimeBudget = enclosing_->TimeBudget;
      b->Deadline = enclosing_->Deadline;
    }
    b->Expired = enclosing_ && enclosing_->Expired;
    if (chain) *chain = b;
  }
  p.chainRun_ = chain != nullptr;
  // runBudget_ keeps the budget alive. budget_ is the plain pointer that steps use, and stays null
  // when nothing is limited; CheckBudget dereferences it, so it may be called only when it is set.
  p.runBudget_ = b;
  p.budget_ = b && (b->CountsSteps() || b->Samples()) ? b.get() : nullptr;
  // A chain's time may have run out while its timer waited.
  if (p.budget_ && p.budget_->HasDeadline() && now >= p.budget_->Deadline)
    p.budget_->Expired = true;
  // Remembered so that the destructor can charge the calling run for the steps used here.
  if (p.budget_) startSteps_ = p.budget_->StepsLeft;
  threadBudget = p.budget_ ? p.budget_ : enclosing_;
}

THtScriptParser::RunScope::~RunScope() {
  // The depth is lowered in each case, but only the scope that opened the run settles accounts and
  // clears the budget.
  if (--p_.runDepth_ > 0 || !outer_) return;
  THtRunBudget* b = p_.budget_;
  // When a chain's run is nested in another run of the same chain, both share one budget, and
  // charging it again would count the steps twice.
  if (b && enclosing_ && enclosing_ != b) {
    if (enclosing_->CountsSteps() && b->CountsSteps())
      enclosing_->StepsLeft -= std::max<int64_t>(startSteps_ - b->StepsLeft, 0);
    // The expiry is passed up only if the deadline reached was no earlier than the caller's. A
    // nested program that exhausts a shorter limit of its own fails alone. Memory below follows
    // the same rule.
    if (b->Expired && b->HasDeadline() && enclosing_->HasDeadline() &&
        b->Deadline >= enclosing_->Deadline)
      enclosing_->Expired = true;
    if (b->OverMemory && enclosing_->BoundsMemory() && b->MemoryBudget >= enclosing_->MemoryBudget)
      enclosing_->OverMemory = true;
  }
  threadBudget = enclosing_;
  p_.budget_ = nullptr;
  p_.runBudget_.reset();
  p_.chainRun_ = false;
}

// Reads the clock and the memory, sets the flags CheckBudget acts on, and adapts the distance to
// the next reading to the cost of the latest steps.
void THtScriptParser::Sample(THtRunBudget& b) {
  using namespace std::chrono;
  constexpr auto kWorkPerRead = microseconds(250);
  constexpr uint32_t kMostStepsPerRead = 1024;
  const auto now = steady_clock::now();
  b.Ticks = 0;
  if (b.HasDeadline() && now >= b.Deadline) {
    b.Expired = true;
    return;
  }
  if (b.BoundsMemory() && MemoryInUse() - b.MemoryAtStart > b.MemoryBudget) {
    b.OverMemory = true;
    return;
  }
  // The first reading has nothing to compare with and counts as 0, which doubles the distance from
  // 1 to 2 steps.
  const nanoseconds spent = b.LastRead == steady_clock::time_point{}
                                ? nanoseconds(0)
                                : duration_cast<nanoseconds>(now - b.LastRead);
  b.LastRead = now;
  if (spent > kWorkPerRead) {
    // Scales the distance back to about 250 microseconds of work: 100 steps that took 1 ms give
    // 100 * 250000 / 1000000 = 25. At least 1 is kept, or the distance could never grow again by
    // doubling.
    const int64_t steps =
        int64_t(b.StepsPerRead) * duration_cast<nanoseconds>(kWorkPerRead).count() / spent.count();
    b.StepsPerRead = uint32_t(std::max<int64_t>(steps, 1));
  } else if (spent < kWorkPerRead / 4) {
    b.StepsPerRead = std::min(b.StepsPerRead * 2, kMostStepsPerRead);
  }
}

// Accounts for one step. The flags and the exhausted count stay set, so each later step raises
// again even if the script's own except part caught the first error.
void THtScriptParser::CheckBudget() {
  THtRunBudget& b = *budget_;
  // The decrement comes before the test: with a budget of 3 the calls leave 2, 1 and 0, and the
  // fourth raises. Setting -1 keeps the count from sinking further on repeated errors.
  if (b.CountsSteps() && --b.StepsLeft < 0) {
    b.StepsLeft = -1;
    RaiseScriptError(u"Script stopped: more than " + IntToStr(b.StepBudget) + u" steps");
  }
  if (b.Samples() && !b.Expired && !b.OverMemory && ++b.Ticks >= b.StepsPerRead) Sample(b);
  if (b.Expired)
    RaiseScriptError(u"Script stopped: it ran longer than " + IntToStr(b.TimeBudget) + u" ms");
  if (b.OverMemory)
    RaiseScriptError(u"Script stopped: it used more than " + IntToStr(b.MemoryBudget >> 20) +
                     u" MB of memory");
}

// ---------------------------------------------------------------------------
// Objects

ReflectObject THtScriptParser::CreateObject(ReflectOwned obj) {
  // The handle is read before the move, since the owner is empty afterwards. A nil object is
  // returned but not stored.
  const ReflectObject o = obj.Object();
  if (!o.IsNil()) ownedObjects_.push_back(std::move(obj));
  return o;
}

bool THtScriptParser::OwnsObject(const ReflectObject& obj) const {
  return std::any_of(ownedObjects_.begin(), ownedObjects_.end(),
                     [&](const ReflectOwned& o) { return o.Object().Instance == obj.Instance; });
}

bool THtScriptParser::FreeObject(const ReflectObject& obj) {
  auto it = std::find_if(ownedObjects_.begin(), ownedObjects_.end(), [&](const ReflectOwned& o) {
    return o.Object().Instance == obj.Instance;
  });
  if (it == ownedObjects_.end()) return false;
  ScriptObjects::Forget(obj.Instance);
  // The owner is moved out and its entry erased before the object dies, so a destructor that comes
  // back to this program finds the list consistent and the object no longer in it.
  ReflectOwned dying = std::move(*it);
  ownedObjects_.erase(it);
  return true;  // `dying` deletes the object here
}

// Gives up ownership without deleting: the entry goes, the object lives on, and whoever asked for
// the release is responsible for it. False means this program did not own it.
bool THtScriptParser::ReleaseObject(const ReflectObject& obj) {
  auto it = std::find_if(ownedObjects_.begin(), ownedObjects_.end(), [&](const ReflectOwned& o) {
    return o.Object().Instance == obj.Instance;
  });
  if (it == ownedObjects_.end()) return false;
  it->Release();
  ownedObjects_.erase(it);
  return true;
}

// ---------------------------------------------------------------------------
// Variables

TExVariable* THtScriptParser::FindVariable(StringView name, bool add, bool force) {
  // The function being parsed first: an expression evaluated during a pause is
  // parsed as a function of its own, whose result must not be the paused one's.
  if (LocalFunc && LocalFunc->LocalVars)
    if (TExVariable* v = LocalFunc->LocalVars->GetVariable(name, false)) return v;
  // Set by Evaluate while it parses, so that a watched expression can name the locals of the
  // paused function.
  if (MainLocalFunc && MainLocalFunc->LocalVars)
    if (TExVariable* v = MainLocalFunc->LocalVars->GetVariable(name, false)) return v;
  const bool require = fOptions.contains(soRequireVarDeclaration);
  // With declarations required, only force lets an unknown name be created silently.
  TExVariable* v = Vars.GetVariable(name, add && (force || !require));
  if (!v && add && require) {
    Tokenizer->RaiseTokenizerError(u"Variable '" + String(name) + u"' not declared");
    // Reached when the error was tolerated: the variable is made after all, so that the caller
    // gets one to go on with.
    v = Vars.GetVariable(name, true);
  }
  return v;
}

// Creates the variable when it is missing, even in programs that require declarations; GetVar
// creates nothing and gives Null for an unknown name.
void THtScriptParser::SetVar(StringView name, const Variant& value) {
  Vars.GetVariable(name, true)->SetValue(value);
}

Variant THtScriptParser::GetVar(StringView name) {
  TExVariable* v = Vars.GetVariable(name, false);
  return v ? v->Value() : Variant::Null();
}

// A nil object is stored, but the variable's type is left alone because there is no class to take
// it from. Otherwise the nearest known ancestor class is enough, and the object's own class is
// registered only if none is found.
void THtScriptParser::SetObj(StringView name, const ReflectObject& obj) {
  SetVar(name, ObjecttoVariant(obj));
  if (obj.IsNil()) return;
  TScriptClass* cls = ScriptClassOf(obj.Class);
  if (!cls) cls = RegisterHostClass(obj.Class);
  Vars.GetVariable(name, false)->SetDataType(dtObject, cls);
}

// Differs from SetObj in looking the class up by its own name, not accepting an ancestor, and
// registering it when missing. A given classType overrides the object's class, so a variable can
// be declared as a base class, or typed while the object is nil.
void THtScriptParser::RegisterObject(StringView varName, const ReflectObject& value,
                                     const ReflectClass* classType,
                                     std::shared_ptr<IScriptMetaClass> metaObject) {
  SetVar(varName, ObjecttoVariant(value));
  const ReflectClass* cls = classType ? classType : value.Class;
  if (!cls) return;
  TScriptClass* sc = FindScriptClass(cls->Name());
  if (!sc) sc = RegisterHostClass(cls);
  if (TExVariable* v = FindVariable(varName, false)) {
    v->SetDataType(dtObject, sc);
    v->SetMetaObject(std::move(metaObject));
  }
}

ReflectObject THtScriptParser::GetObj(StringView name) {
  return VariantToObjectOrNil(GetVar(name));
}

// ---------------------------------------------------------------------------
// Registration and lookup

TScriptClass* THtScriptParser::RegisterHostClass(const ReflectClass* cls, StringView name) {
  if (!cls) return nullptr;
  // Registering a host class again returns the entry it already has, whatever name is passed this
  // time.
  if (TScriptClass* existing = FClassList.FindByClass(cls)) return existing;
  const String plain(name.empty() ? StringView(cls->Name()) : name);
  // Another host class under the same name keeps going under its unit's name.
  if (TScriptClass* other = FClassList.FindClass(plain)) {
    // The older entry is taken out, renamed and added again, so that it is listed under its new
    // name. If TItem of a unit "menu" is registered and another TItem arrives, the first becomes
    // menu.TItem and the new one takes the plain name.
    std::unique_ptr<TScriptClass> old = FClassList.Extract(plain);
    const String unit = old->HostClass() ? old->HostClass()->UnitName() : String();
    old->SetName((unit.empty() ? String(u"unit") : unit) + u"." + other->Name());
    FClassList.Add(std::move(old));
  }
  auto sc = std::make_unique<TScriptClass>(plain, cls);
  sc->UnitName = cls->UnitName();
  // The parent is the nearest registered ancestor, so host classes in between without a script
  // class are skipped. Ancestors registered later are not linked in here.
  if (cls->Parent()) sc->Parent = ScriptClassOf(cls->Parent());
  return FClassList.Add(std::move(sc));
}

TScriptFunc* THtScriptParser::RegisterMagic(StringView name, int32_t paramCount,
                                            uint16_t resultType, TMagicFunc fn,
                                            StringView declaration) {
  auto f = std::make_unique<TScriptFunc>(false);
  f->SetName(name);
  f->MagicFunc = std::move(fn);
  f->ParamCount = paramCount;
  // A negative count sets no minimum; otherwise the minimum equals the count, so no parameter is
  // optional.
  f->MinParamCount = paramCount < 0 ? 0 : paramCount;
  f->ResultType = resultType;
  f->Owner = this;
  f->Declaration = String(declaration);
  return ProcList.Add(std::move(f));
}

// The program's own functions come first and so hide library functions of the same name. In the
// library program fScriptGlobal is the program itself, and the comparison avoids searching the
// same list twice.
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

// Climbs class by class and asks both lists at each level, so a library entry for the exact class
// wins over the program's entry for an ancestor.
TScriptClass* THtScriptParser::ScriptClassOf(const ReflectClass* cls) const {
  for (const ReflectClass* c = cls; c; c = c->Parent()) {
    if (TScriptClass* sc = FClassList.FindByClass(c)) return sc;
    if (fScriptGlobal && fScriptGlobal != this)
      if (TScriptClass* sc = fScriptGlobal->FClassList.FindByClass(c)) return sc;
  }
  return nullptr;
}

TScriptClass* THtScriptParser::HelperClassForType(int32_t code) const {
  if (IsIntegerType(code)) return FindScriptClass(u"integer");
  switch (code) {
    case 4:
      return FindScriptClass(u"single");
    case 5:
      return FindScriptClass(u"double");
    case 8:
    case dtAnsiString:
    case dtString:
      return FindScriptClass(u"string");
    default:
      return nullptr;
  }
}

bool THtScriptParser::FindConst(StringView name, Variant& value) const {
  if (fConstList.FindConst(name, value)) return true;
  return fScriptGlobal && fScriptGlobal != this && fScriptGlobal->fConstList.FindConst(name, value);
}

// ---------------------------------------------------------------------------
// Errors

int32_t THtScriptParser::CurrentLine() const {
  return CurrentExpression ? CurrentExpression->Line : -1;
}

int32_t THtScriptParser::CurrentPos() const {
  return CurrentExpression ? CurrentExpression->ScriptPos : -1;
}

void THtScriptParser::FillExceptionInfo() {
  // Filled only while empty, so the place where an error first arose survives when further errors
  // are raised on the way out. Run and RunFunction clear these fields at the start. The innermost
  // call is listed first.
  if (ExceptionStack.empty()) {
    for (size_t i = DebugStack.size(); i-- > 0;) {
      const TScriptFunc* f = DebugStack[i];
      if (f->ScriptUnit && f->ScriptUnit != MainUnit.get())
        ExceptionStack += f->ScriptUnit->ScriptUnitName() + u".";
      ExceptionStack += f->Name() + u" [" +
                        IntToStr(i < DebugLineStack.size() ? DebugLineStack[i] : 0) + u"]\r\n";
    }
  }
  if (ExceptionLine == 0) {
    ExceptionLine = CurrentLine();
    THtScriptUnit* unit = CurrentExpression && CurrentExpression->ScriptUnit
                              ? CurrentExpression->ScriptUnit
                              : MainUnit.get();
    ExceptionLineText = unit ? unit->GetLine(ExceptionLine) : String();
  }
}

// Always throws, and callers rely on it: many use a pointer right after the check that leads here.
// The line is -1 when no expression is being evaluated.
void THtScriptParser::RaiseScriptError(const String& message) {
  const int32_t line = CurrentLine();
  // Must come before the message is built, which includes the call stack collected here.
  FillExceptionInfo();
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
  // Limits how deeply the recursive parser can go, before the native stack runs out. The count is
  // raised only after the test, so a refused level needs no undoing.
  if (nesting_ >= kMaxScriptNesting) Tokenizer->RaiseFatalError(u"Expression too complex");
  ++nesting_;
}

// ---------------------------------------------------------------------------
// Parsing

std::unique_ptr<TScriptExpression> THtScriptParser::NewExpression() {
  auto e = std::make_unique<TScriptExpression>(this);
  e->ParseExpressionItems(this);
  return e;
}

std::shared_ptr<TScriptStatement> THtScriptParser::ParseInlineStatement() {
  NestingGuard guard(this);
  std::shared_ptr<TScriptStatement> st;
  // Whatever is not "if" is parsed as a case expression, so the caller must have made sure that
  // the current token is one of the two.
  if (Tokenizer->Token.ReservedType == rtIf)
    st = std::make_shared<TTernaryStatement>(this, nullptr);
  else
    st = std::make_shared<TExCaseStatement>(this, nullptr);
  st->Parse();
  return st;
}

std::shared_ptr<TScriptFunc> THtScriptParser::ParseAnonymousFunction() {
  NestingGuard guard(this);
  std::shared_ptr<TScriptFunc> f(ParseFunctionDeclaration(false, true));
  return f;
}

// Reads the main text and, through LoadUsedUnit, the units too. Text without tokens returns early
// and leaves Tree null, which Run takes as nothing to do.
void THtScriptParser::Parse() {
  // Constants folded while parsing are no steps of a run: the debugger sees none.
  struct Parsing {
    int32_t& depth;
    explicit Parsing(int32_t& d) : depth(d) { ++depth; }
    ~Parsing() { --depth; }
  } parsing(parseDepth_);
  TScriptTokenizer& tk = *Tokenizer;
  if (!tk.NextNonSpace()) return;
  if (tk.Token.TokenType == ttReserved &&
      (tk.Token.ReservedType == rtProgram || tk.Token.ReservedType == rtUnit)) {
    const bool isProgram = tk.Token.ReservedType == rtProgram;
    tk.NextNonSpace();
    // A used unit is read with IsTemp set, so its heading cannot rename the program.
    if (!tk.IsTemp && isProgram) {
      FProgramName = tk.Token.Name;
      MainUnit->SetScriptUnitName(tk.Token.Name);
    }
    // The first step goes from the name to the semicolon, the second past it.
    tk.NextNonSpace();
    tk.NextNonSpace();
    if (!tk.Empty && tk.Token.TokenType == ttReserved && tk.Token.ReservedType == rtInterface) {
      tk.NextNonSpace();
      tk.ParseBlock = tpbInterface;
    }
  }
  if (!tk.Empty && tk.Token.TokenType == ttReserved && tk.Token.ReservedType == rtUses) {
    std::vector<String> names;
    while (tk.NextNonSpace() && tk.Token.TokenType != ttDelimiter)
      if (tk.Token.TokenType == ttVar) names.push_back(tk.Token.Name);
    // The names are collected before any unit is loaded, because loading replaces Tokenizer. The
    // reference tk stays valid: the tokenizer object is only moved aside and comes back, still at
    // the semicolon.
    for (const String& n : names) LoadUsedUnit(n);
    tk.NextNonSpace();
  }
  // Each section parser stops at the first token it does not know and leaves it current, so the
  // loop can decide on it without advancing.
  while (!tk.Empty && tk.Token.TokenType == ttReserved) {
    const TReservedType r = tk.Token.ReservedType;
    if (r == rtConst) {
      ParseConstSection();
    } else if (r == rtVar) {
      ParseVarSection();
    } else if (r == rtFunc || r == rtProc) {
      ParseFunctionDeclaration(true, false);
    } else if (r == rtImplementation) {
      tk.ParseBlock = tpbImplementation;
      tk.NextNonSpace();
    } else if (r == rtInitialization) {
      tk.ParseBlock = tpbInitialization;
      tk.NextNonSpace();
      break;
    } else {
      break;
    }
  }
  // Still in the interface here means that no implementation or initialization part followed.
  if (tk.ParseBlock == tpbInterface)
    tk.RaiseTokenizerError(u"Unexpected token " + (tk.Empty ? String() : tk.Token.Name));
  // A unit contributes its declarations only; no statement tree is built from it.
  if (tk.IsTemp) return;
  Tree = std::make_unique<TScriptStatementSequence>(this, nullptr);
  try {
    Tree->Parse();
  } catch (...) {
    // A partly built tree is dropped, so that Run cannot execute half a program.
    Tree.reset();
    throw;
  }
  if (!tk.Empty && tk.NextNonSpace())
    MainUnit->AddWarning(u"Text after final end - ignored", tk.Token.Line, tk.Token.StartPos,
                         tk.Token.EndPos, THtWarningType::swtWarning);
  if (THtScriptDebugger* d = Debugger()) d->OnCreate(this);
}

bool THtScriptParser::IsAllowed(StringView name) const {
  if (!Restricted) return true;
  for (const String& n : AllowedNames)
    if (SameScriptName(n, name)) return true;
  return false;
}

THtScriptUnit* THtScriptParser::GetOrCreateUnit(StringView name) {
  if (SameScriptName(name, MainUnit->ScriptUnitName())) return MainUnit.get();
  if (THtScriptUnit* u = UnitbyName(name)) return u;
  // Units are held by pointer, so addresses given out earlier stay valid when the list grows.
  FUnits.push_back(std::make_unique<THtScriptUnit>(name));
  return FUnits.back().get();
}

THtScriptDebugger* THtScriptParser::Debugger() const {
  return InstanceDebugger ? InstanceDebugger : THtScriptDebugger::Default();
}

THtScriptUnit* THtScriptParser::UnitbyName(StringView name) const {
  const String key = ScriptLower(name);
  for (const auto& u : FUnits)
    if (u->LName() == key) return u.get();
  return nullptr;
}

void THtScriptParser::LoadUsedUnit(const String& name) {
  if (SameScriptName(name, MainUnit->ScriptUnitName())) return;
  THtScriptUnit* unit = UnitbyName(name);
  if (unit && unit->Processed) return;
  // Loading is still set when a unit is reached again through its own uses: A uses B, and B uses
  // A.
  if (unit && unit->Loading) Tokenizer->RaiseFatalError(u"Circular unit reference: " + name);
  String text = unit ? unit->UnitText : String();
  // Text the unit already holds is used first, then the program's OnGetUnit, and the library's
  // handler last.
  if (text.empty()) {
    bool found = OnGetUnit && OnGetUnit(*this, name, text);
    if (!found && fScriptGlobal && fScriptGlobal != this && fScriptGlobal->OnGetUnit)
      found = fScriptGlobal->OnGetUnit(*this, name, text);
    if (!found) Tokenizer->RaiseFatalError(u"Unit " + name + u" not found");
  }
  if (!unit) {
    FUnits.push_back(std::make_unique<THtScriptUnit>(name));
    unit = FUnits.back().get();
  }
  unit->UnitText = text;
  // The unit is parsed by this same program, so its declarations land in the program's own lists.
  // The current tokenizer waits here and is put back on success and on error alike.
  auto saved = std::move(Tokenizer);
  Tokenizer = std::make_unique<TScriptTokenizer>(text);
  Tokenizer->FParser = this;
  Tokenizer->IsTemp = true;
  Tokenizer->ScriptUnit = unit;
  unit->Loading = true;
  try {
    NestingGuard guard(this);
    Parse();
  } catch (...) {
    // Cleared on failure too, or a later attempt would be reported as a circular reference.
    unit->Loading = false;
    Tokenizer = std::move(saved);
    throw;
  }
  unit->Loading = false;
  unit->Processed = true;
  Tokenizer = std::move(saved);
}

void THtScriptParser::Run() {
  // The lock is recursive, so a host function called by the script may run this program again on
  // the same thread; other threads wait.
  std::lock_guard<std::recursive_mutex> running(RunLock);
  // A program not parsed yet is parsed on its first run.
  if (!Tree) Parse();
  if (!Tree) return;
  if (NativeStackLow()) RaiseScriptError(u"Too deep nesting of script programs");
  RunScope scope(*this);
  // Halt state and error details of an earlier run are cleared, as FillExceptionInfo would
  // otherwise keep the old place.
  FHalt = false;
  FDebugLastExecutedLine = -1;
  fDebugLastExecutedPos = -1;
  ExceptionLine = 0;
  ExceptionStack.clear();
  ExceptionLineText.clear();
  THtScriptDebugger* debugger = Debugger();
  if (debugger) debugger->OnRun(this);
  try {
    Tree->Run();
  } catch (const Exception& e) {
    FHalt = false;
    if (debugger) {
      // An error an expression raised was reported (and paused) where it arose.
      if (std::current_exception() != reportedException_) debugger->OnException(this, e);
      debugger->OnStop(this);
    }
    throw;
  }
  // A halt ends this run only; left set, it would carry over to the next call into the program.
  FHalt = false;
  if (debugger) debugger->OnStop(this);
}

void THtScriptParser::Compile() {
  for (TScriptFunc* f : FLocalProcList)
    if (f->Body()) f->Body()->Compile();
  if (Tree) Tree->Compile();
}

// Turns the current token into a value and leaves it current; callers advance.
Variant THtScriptParser::ParseConstValue() {
  TScriptTokenizer& tk = *Tokenizer;
  const TScriptToken& t = tk.Token;
  switch (t.TokenType) {
    case ttVar: {
      if (t.Name == u"nil") return ObjecttoVariant(ReflectObject{});
      if (t.Name == u"null") return Variant::Null();
      Variant v;
      if (FindConst(t.Name, v)) return v;
      tk.RaiseTokenizerError(u"const name expected");
      return {};
    }
    case ttStr:
      return Variant(t.Name);
    case ttNum: {
      const double d = t.AsNumber;
      // A whole number becomes an integer even if written as a decimal, so 3.0 gives the integer
      // 3. The second bound lies under 2^63, which keeps the conversion to int64_t in range.
      if (d == std::floor(d)) {
        if (std::fabs(d) < 2147483647.0) return Variant(int32_t(d));
        if (std::fabs(d) < 9223372032559808512.0) return Variant(int64_t(d));
      }
      return Variant(d);
    }
    case ttInt: {
      const int64_t v = t.AsInt64;
      // The smallest fitting type is chosen: 3000000000 becomes unsigned 32-bit and 5000000000
      // becomes 64-bit. The lowest 32-bit value, -2147483648, falls outside the first range and is
      // kept as 64-bit.
      if (v >= -2147483647 && v <= 2147483647) return Variant(int32_t(v));
      if (v >= 2147483648LL && v <= 4294967295LL) return Variant(uint32_t(v));
      return Variant(v);
    }
    case ttBoolValue:
      return Variant(t.Name == u"true");
    default:
      tk.RaiseTokenizerError(u"Not a value token");
      return {};
  }
}

void THtScriptParser::ParseConstSection() {
  TScriptTokenizer& tk = *Tokenizer;
  bool first = true;
  while (tk.NextNonSpace()) {
    if (tk.Token.TokenType != ttVar) {
      // The first token must be a name; after at least one constant, any other token simply ends
      // the section.
      if (first) tk.RaiseTokenizerError(u"const name expected");
      return;
    }
    first = false;
    const String name = tk.Token.OriginalName;
    if (!tk.NextNonSpace() || (tk.Token.TokenType != ttBool && tk.Token.TokenType != ttTypePref))
      tk.RaiseFatalError(u"= or : expected");
    if (tk.Token.TokenType == ttBool) {
      tk.NextNonSpace();
      fConstList.AddConst(name, ParseConstValue());
    } else {
      if (Vars.GetVariable(name, false))
        tk.RaiseTokenizerError(u"Variable " + name + u" already declared");
      tk.NextNonSpace();
      // A constant with a type is stored as a global variable, not in the constant list.
      TExVariable* v = Vars.AddVariable(name);
      v->SetDataType(TypeCodeFromName(tk.Token.Name));
      if (!tk.NextNonSpace() || tk.Token.TokenType != ttBool) tk.RaiseFatalError(u"= expected");
      tk.NextNonSpace();
      v->SetValue(ParseConstValue());
    }
    if (!tk.NextNonSpace() || tk.Token.TokenType != ttDelimiter) tk.RaiseFatalError(u"; expected");
  }
}

namespace {

// The type name at the current token (with "array of"); the class for code 22.
int32_t ParseTypeName(THtScriptParser* p, TScriptClass*& cls) {
  TScriptTokenizer& tk = *p->Tokenizer;
  // Starts and ends on a type name, for an array on that of its items; callers advance past it.
  // "array of integer" gives the array flag combined with the code of integer.
  int32_t code = TypeCodeFromName(tk.Token.Name);
  cls = nullptr;
  if (code == dtArrayFlag) {
    if (!tk.NextNonSpace() || tk.Token.ReservedType != rtOf) tk.RaiseFatalError(u"of expected");
    tk.NextNonSpace();
    code |= TypeCodeFromName(tk.Token.Name) & ~dtArrayFlag;
  } else if (code == dtObject) {
    cls = p->FindScriptClass(tk.Token.OriginalName);
    // An unknown class is no error: cls stays null, and only tolerant mode notes a warning.
    if (!cls && p->TolerantMode && tk.ScriptUnit)
      tk.ScriptUnit->AddWarning(u"Class " + tk.Token.OriginalName + u" not found", tk.Token.Line,
                                tk.Token.StartPos, tk.Token.EndPos, THtWarningType::swtWarning);
  }
  return code;
}

}  // namespace

void THtScriptParser::ParseVarSection() {
  TScriptTokenizer& tk = *Tokenizer;
  // Names collected until their type arrives: in "a, b: integer = 5;" both variables get the type
  // and the value 5.
  std::vector<TExVariable*> group;
  while (tk.NextNonSpace()) {
    const TScriptTokenType T = tk.Token.TokenType;
    if (T == ttParamdiv) {
      if (group.empty()) tk.RaiseFatalError(u"Variable expected");
      continue;
    }
    if (T == ttVar) {
      if (Vars.GetVariable(tk.Token.OriginalName, false))
        tk.RaiseTokenizerError(u"Variable " + tk.Token.OriginalName + u" already declared");
      group.push_back(Vars.GetVariable(tk.Token.OriginalName, true));
      continue;
    }
    if (T == ttDelimiter && !group.empty()) {  // "var x;": untyped variables
      group.clear();
      continue;
    }
    // Any other token ends the section and stays current for the loop in Parse.
    if (T != ttTypePref) return;
    if (group.empty()) tk.RaiseFatalError(u"Variable name expected");
    tk.NextNonSpace();
    TScriptClass* cls = nullptr;
    const int32_t code = ParseTypeName(this, cls);
    for (TExVariable* v : group) {
      v->SetDataType(code, cls);
      // String variables start as an empty string and the others as an empty Variant. The field is
      // set directly; an initial value below goes through SetValue.
      v->FValue =
          (code == 8 || code == dtAnsiString || code == dtString) ? Variant(String()) : Variant();
    }
    tk.NextNonSpace();
    if (!tk.Empty && tk.Token.TokenType == ttBool && tk.Token.Name == u"=") {
      tk.NextNonSpace();
      const Variant value = ParseConstValue();
      for (TExVariable* v : group) v->SetValue(value);
      tk.NextNonSpace();
    }
    group.clear();
    if (tk.Empty || tk.Token.TokenType != ttDelimiter) tk.RaiseFatalError(u"; expected");
  }
}

// Reads name, parameters and result type for script functions and for host registrations alike. It
// starts at the word function or procedure and ends on the token after the header.
void THtScriptParser::ParseFunctionHeader(TScriptFunc* f, bool isGlobal, bool anonymous) {
  TScriptTokenizer& tk = *Tokenizer;
  String name;
  if (anonymous) {
    tk.NextNonSpace();
  } else {
    if (!tk.NextNonSpace() || (tk.Token.TokenType != ttReserved && tk.Token.TokenType != ttVar &&
                               tk.Token.TokenType != ttFunc && tk.Token.TokenType != ttVarType))
      tk.RaiseFatalError(u"Function name expected");
    name = tk.Token.OriginalName;
    tk.NextNonSpace();
    // The test includes library functions, so a global function cannot take the name of one
    // outside the implementation part. Functions that are not global are not checked.
    if (isGlobal && tk.ParseBlock != tpbImplementation && LookupFunction(name))
      tk.RaiseFatalError(u"Duplicate function declaration: " + name + u" ");
  }
  f->SetName(name);
  f->Owner = this;
  f->ScriptUnit = tk.ScriptUnit;
  f->DeclarationLine = f->ImplementationLine = tk.Line;
  f->IsPublic = tk.ParseBlock == tpbInterface;
  if (!tk.Empty && tk.Token.TokenType == ttBracket) {
    tk.NextNonSpace();
    int32_t groupStart = 0;
    while (!tk.Empty && tk.Token.TokenType != ttCloseBr) {
      if (tk.Token.TokenType == ttDelimiter) {
        tk.NextNonSpace();
        continue;
      }
      // Names
      groupStart = f->ParamCount;
      // Gathers the names that share one type: in "a, b: integer; c: string" the first group
      // covers parameters 0 and 1, the next one parameter 2.
      while (!tk.Empty && tk.Token.TokenType != ttTypePref && tk.Token.TokenType != ttCloseBr &&
             tk.Token.TokenType != ttDelimiter) {
        bool isVar = false;
        if (tk.Token.TokenType == ttReserved) {
          isVar = tk.Token.ReservedType == rtVar;
          tk.NextNonSpace();
        }
        if (tk.Empty || tk.Token.TokenType != ttVar) tk.RaiseFatalError(u"Parameter name expected");
        // Checked before the entry is taken, since Params has a fixed number of slots.
        if (f->ParamCount >= kMaxScriptParams) tk.RaiseFatalError(u"Too many parameters");
        TFuncParam& prm = f->Params[size_t(f->ParamCount++)];
        prm.Name = tk.Token.OriginalName;
        prm.VarFlag = isVar;
        tk.NextNonSpace();
        if (!tk.Empty && tk.Token.TokenType == ttParamdiv) tk.NextNonSpace();
      }
      bool hasDefault = false;
      if (!tk.Empty && tk.Token.TokenType == ttTypePref) {
        // "(: integer)" names no parameter for the type (or default) to apply to
        if (f->ParamCount == groupStart) tk.RaiseFatalError(u"Parameter name expected");
        tk.NextNonSpace();
        if (tk.Empty || (tk.Token.TokenType != ttVar && tk.Token.TokenType != ttVarType))
          tk.RaiseFatalError(u"Type name expected");
        TScriptClass* cls = nullptr;
        const int32_t code = ParseTypeName(this, cls);
        for (int32_t i = groupStart; i < f->ParamCount; ++i) {
          f->Params[size_t(i)].ParamType = uint16_t(code);
          f->Params[size_t(i)].ParamClass = cls;
        }
        tk.NextNonSpace();
        if (!tk.Empty && tk.Token.TokenType == ttBool && tk.Token.Name == u"=") {
          tk.NextNonSpace();
          f->Params[size_t(f->ParamCount - 1)].DefaultValue = ParseConstValue();
          hasDefault = true;
          tk.NextNonSpace();
        }
      }
      // Each group without a default moves the minimum up to the count so far: "(a: integer; b:
      // integer = 1)" ends with a minimum of 1 and a count of 2.
      if (!hasDefault) f->MinParamCount = f->ParamCount;
      if (!tk.Empty && tk.Token.TokenType != ttDelimiter && tk.Token.TokenType != ttCloseBr)
        tk.RaiseFatalError(u") expected");
    }
    tk.NextNonSpace();
  }
  if (!tk.Empty && tk.Token.TokenType == ttTypePref) {
    tk.NextNonSpace();
    if (tk.Empty || (tk.Token.TokenType != ttVar && tk.Token.TokenType != ttVarType))
      tk.RaiseFatalError(u"Function result type expected");
    TScriptClass* cls = nullptr;
    f->ResultType = uint16_t(ParseTypeName(this, cls));
    f->ResultClass = cls;
    f->DeclaredResultType = tk.Token.Name;
    tk.NextNonSpace();
  }
}

// The function is owned here until it is complete. A global one passes to ProcList, and the
// pointer returned is only borrowed; any other is released to the caller, who must take ownership,
// as ParseAnonymousFunction does.
TScriptFunc* THtScriptParser::ParseFunctionDeclaration(bool isGlobal, bool anonymous) {
  NestingGuard guard(this);
  TScriptTokenizer& tk = *Tokenizer;
  // Positions in the tokenizer count from 1, which is why the substrings below start at
  // headerStart - 1.
  const int32_t headerStart = tk.Token.StartPos;
  auto owned = std::make_unique<TScriptFunc>(false);
  TScriptFunc* f = owned.get();
  // A comment directly before the declaration becomes the function's description.
  if (tk.LastToken.TokenType == ttComment) f->Description = tk.LastToken.Name;
  ParseFunctionHeader(f, isGlobal, anonymous);
  if (!tk.Empty && tk.Token.TokenType == ttDelimiter) tk.NextNonSpace();
  if (tk.Empty || tk.Token.TokenType != ttReserved)
    tk.RaiseFatalError(u"begin or external expected");
  if (tk.Token.ReservedType == rtExternal) {
    // function Name(...): type; external 'library' [name 'export'];
    f->IsExternal = true;
    if (!tk.NextNonSpace() || tk.Token.TokenType != ttStr) tk.RaiseFatalError(u"DLL name expected");
    f->DllName = tk.Token.Name;
    if (!tk.NextNonSpace() || (tk.Token.TokenType != ttDelimiter && tk.Token.TokenType != ttVar))
      tk.RaiseFatalError(u"; expected");
    if (tk.Token.TokenType == ttVar) {
      if (tk.Token.Name != u"name") tk.RaiseFatalError(u"'name' expected");
      if (!tk.NextNonSpace() || tk.Token.TokenType != ttStr)
        tk.RaiseFatalError(u"DLL function name expected");
      f->ExportName = ScriptLower(tk.Token.Name);
      if (!tk.NextNonSpace() || tk.Token.TokenType != ttDelimiter)
        tk.RaiseFatalError(u"; expected");
    }
    const String& text = tk.Text();
    if (headerStart >= 1 && size_t(tk.Token.EndPos) <= text.size())
      f->Declaration =
          Trim(text.substr(size_t(headerStart - 1), size_t(tk.Token.EndPos - headerStart + 1)));
    tk.NextNonSpace();
    if (isGlobal) {
      ProcList.Add(std::move(owned));
      return f;
    }
    return owned.release();
  }
  // The header as written.
  const String& text = tk.Text();
  const int32_t headerEnd = std::max(headerStart, tk.LastToken.EndPos);
  if (headerStart >= 1 && size_t(headerEnd) <= text.size())
    f->Declaration =
        Trim(text.substr(size_t(headerStart - 1), size_t(headerEnd - headerStart + 1)));
  // The order of the local variables is fixed: parameters, then result if there is one, then the
  // var section. LocalVarsValues runs parallel to it by index.
  f->LocalVars = std::make_unique<TExVariables>();
  for (int32_t i = 0; i < f->ParamCount; ++i) {
    const TFuncParam& prm = f->Params[size_t(i)];
    f->LocalVars->AddLocalVariable(prm.Name, prm.ParamType)->fDataClass = prm.ParamClass;
  }
  if (f->ResultType)
    f->LocalVars->AddLocalVariable(u"result", f->ResultType)->fDataClass = f->ResultClass;
  if (tk.Token.ReservedType == rtVar) {
    // Index of the first variable of the current group; after each typed group it moves to the end
    // of the list, so that a later type does not touch earlier variables.
    int32_t first = f->LocalVars->Count();
    while (tk.NextNonSpace()) {
      if (tk.Token.TokenType == ttParamdiv) continue;
      if (tk.Token.TokenType == ttVar) {
        f->LocalVars->AddLocalVariable(tk.Token.OriginalName, 0);
        continue;
      }
      if (tk.Token.TokenType != ttTypePref) break;
      tk.NextNonSpace();
      TScriptClass* cls = nullptr;
      const int32_t code = ParseTypeName(this, cls);
      for (int32_t i = first; i < f->LocalVars->Count(); ++i)
        f->LocalVars->Variables(i)->SetDataType(code, cls);
      tk.NextNonSpace();
      if (!tk.Empty && tk.Token.TokenType == ttBool && tk.Token.Name == u"=") {
        tk.NextNonSpace();
        const Variant value = ParseConstValue();
        f->LocalVarsValues.resize(size_t(f->LocalVars->Count()));
        for (int32_t i = first; i < f->LocalVars->Count(); ++i)
          f->LocalVarsValues[size_t(i)] = value;
        tk.NextNonSpace();
      }
      first = f->LocalVars->Count();
      if (tk.Empty || tk.Token.TokenType != ttDelimiter) tk.RaiseFatalError(u"; expected");
    }
  }
  // Covers variables without an initial value, so that each local has an entry under its own
  // index.
  f->LocalVarsValues.resize(size_t(f->LocalVars->Count()));
  if (tk.Empty || tk.Token.ReservedType != rtBegin)
    tk.RaiseFatalError(u"begin or external expected");
  // Listed before the body is parsed, so that the function can call itself. Moving the owner
  // leaves f valid.
  if (isGlobal) ProcList.Add(std::move(owned));
  tk.NextNonSpace();
  f->fBody = std::make_unique<TScriptStatementSequence>(this, nullptr);
  // Saved because functions nest: an anonymous function inside a body becomes the current one, and
  // the outer function must be current again afterwards for names to resolve to its locals.
  TScriptFunc* saved = LocalFunc;
  LocalFunc = f;
  try {
    f->fBody->Parse();
  } catch (...) {
    LocalFunc = saved;
    throw;
  }
  LocalFunc = saved;
  if (tk.Empty || tk.Token.ReservedType != rtEnd)
    tk.RaiseFatalError(u"end expected but '" + (tk.Empty ? String() : tk.Token.OriginalName) +
                       u"' found");
  if (!anonymous) {
    if (!tk.NextNonSpace() || tk.Token.TokenType != ttDelimiter) tk.RaiseFatalError(u"; expected");
    tk.NextNonSpace();
  } else {
    tk.NextNonSpace();
  }
  if (isGlobal) {
    // Holds the functions with a script body, which Compile goes through; external ones returned
    // earlier.
    FLocalProcList.push_back(f);
    return f;
  }
  return owned.release();
}

// Puts "function" before the text so that the ordinary header parser can read it, as with
// "Tangent(X: Extended): Extended". Whether it was a procedure is seen afterwards from the missing
// result type. A negative arity skips the comparison with the host function.
std::unique_ptr<TScriptFunc> THtScriptParser::ParseRegistration(StringView declaration,
                                                                int32_t arity, bool isGlobal) {
  auto saved = std::move(Tokenizer);
  Tokenizer = std::make_unique<TScriptTokenizer>(u"function " + String(declaration));
  Tokenizer->FParser = this;
  auto f = std::make_unique<TScriptFunc>(true);
  try {
    Tokenizer->NextNonSpace();
    ParseFunctionHeader(f.get(), isGlobal, false);
    f->Declaration = (f->ResultType ? u"function " : u"procedure ") + String(declaration);
    if (arity >= 0 && arity != f->ParamCount)
      throw EHtScriptException(u"the declaration has " + IntToStr(f->ParamCount) +
                               u" parameters, the host function " + IntToStr(arity));
  } catch (const Exception& e) {
    Tokenizer = std::move(saved);
    throw EHtScriptException(u"Error registering function " + String(declaration) + u": " +
                             e.Message());
  }
  Tokenizer = std::move(saved);
  f->IsExternal = true;
  f->Owner = this;
  f->ScriptUnit = nullptr;
  return f;
}

std::shared_ptr<TScriptFunc> THtScriptParser::CreateAnonymousFunction(StringView text,
                                                                      StringView resultType) {
  // Text that begins with function or procedure is used as written; anything else becomes a body.
  // With result type variant, "result := a + 1" turns into "function(): variant;begin result := a
  // + 1 end;".
  const String t = AsciiLower(Trim(text));
  String source;
  if (t.rfind(u"function", 0) == 0 || t.rfind(u"procedure", 0) == 0)
    source = String(text);
  else if (!resultType.empty())
    source = u"function(): " + String(resultType) + u";begin " + String(text) + u" end;";
  else
    source = u"function();begin " + String(text) + u" end;";
  auto saved = std::move(Tokenizer);
  Tokenizer = std::make_unique<TScriptTokenizer>(source);
  Tokenizer->FParser = this;
  std::shared_ptr<TScriptFunc> f;
  try {
    Tokenizer->NextNonSpace();
    f.reset(ParseFunctionDeclaration(false, true));
  } catch (...) {
    Tokenizer = std::move(saved);
    throw;
  }
  Tokenizer = std::move(saved);
  return f;
}

Variant THtScriptParser::Evaluate(StringView expression) {
  // A bare name of a global variable is answered at once, without parsing or running anything.
  if (TExVariable* v = Vars.GetVariable(expression, false)) return v->Value();
  // Lends the current function's locals to FindVariable, for the time of parsing only; it is
  // cleared on both ways out.
  MainLocalFunc = LocalFunc;
  std::shared_ptr<TScriptFunc> f;
  try {
    f = CreateAnonymousFunction(u"result := " + String(expression), u"variant");
  } catch (...) {
    MainLocalFunc = nullptr;
    throw;
  }
  MainLocalFunc = nullptr;
  // RunFunction sets CurrentExpression to null. Without restoring it, a paused script would lose
  // its line and position.
  TScriptExpression* savedExpression = CurrentExpression;
  // Watch expressions never stop: the mode is disabled for their time, without
  // telling the debugger (a paused script stays paused meanwhile).
  const bool wasEvaluating = evaluating_.exchange(true);
  const THtScriptDebuggerMode savedMode = FDebuggerMode.exchange(sdmDisabled);
  // Runs on success and on error. Mode and flag change together under the lock, and waiting
  // threads are woken to look at them again.
  auto restore = [&] {
    CurrentExpression = savedExpression;
    {
      std::lock_guard guard(debugLock_);
      FDebuggerMode.store(savedMode);
      evaluating_.store(wasEvaluating);
    }
    debugWake_.notify_all();
  };
  try {
    Variant r = RunFunction(f.get(), {});
    restore();
    return r;
  } catch (...) {
    restore();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Calling functions from the host

Variant THtScriptParser::RunFunction(TScriptFunc* func, std::vector<Variant> params) {
  std::lock_guard<std::recursive_mutex> running(RunLock);
  RunScope scope(*this);
  ExceptionLine = 0;
  ExceptionStack.clear();
  ExceptionLineText.clear();
  CurrentExpression = nullptr;
  if (THtScriptDebugger* d = Debugger()) d->OnRunFunction(this, func, Variant::Array(params));
  // Owns the argument variables, while the stack holds plain pointers to them, so it must outlive
  // the call.
  TExVariables temps;
  TScriptStack stack;
  for (size_t i = 0; i < params.size(); ++i) {
    TExVariable* v = temps.AddLocalVariable(u"", 0);
    v->fIsTemp = true;
    v->FValue = params[i];
    stack.push_back(v);
  }
  Variant res;
  // Passes the index of the last argument and the count: two arguments give 1 and 2, none give -1
  // and 0.
  func->Run(this, ReflectObject{}, stack, int32_t(stack.size()) - 1, int32_t(stack.size()), res);
  return res;
}

Variant THtScriptParser::RunVarFunction(TScriptFunc* func, std::vector<Variant>& params) {
  std::lock_guard<std::recursive_mutex> running(RunLock);
  RunScope scope(*this);
  ExceptionLine = 0;
  ExceptionStack.clear();
  ExceptionLineText.clear();
  // Plain (not temporary) variables, so that var parameters write back into them.
  TExVariables vars;
  TScriptStack stack;
  for (size_t i = 0; i < params.size(); ++i) {
    TExVariable* v = vars.AddLocalVariable(u"", 0);
    v->FValue = params[i];
    stack.push_back(v);
  }
  // Copies back only parameters declared var. It runs after an error too, so the host sees what
  // they held when the function failed.
  auto writeBack = [&] {
    for (size_t i = 0; i < params.size() && int32_t(i) < func->ParamCount; ++i)
      if (func->Params[i].VarFlag) params[i] = stack[i]->RawValue();
  };
  Variant res;
  try {
    func->Run(this, ReflectObject{}, stack, int32_t(stack.size()) - 1, int32_t(stack.size()), res);
  } catch (...) {
    writeBack();
    throw;
  }
  writeBack();
  return res;
}

Variant THtScriptParser::RunVarFunction(StringView name, std::vector<Variant>& params) {
  // Searches the program's own functions only; library functions cannot be called by name this
  // way.
  TScriptFunc* f = ProcList.FindProc(name);
  if (!f) RaiseScriptError(u"Function " + String(name) + u" not found");
  return RunVarFunction(f, params);
}

Variant THtScriptParser::RunFunction(StringView name, std::vector<Variant> params) {
  TScriptFunc* f = ProcList.FindProc(name);
  if (!f) RaiseScriptError(u"Function " + String(name) + u" not found");
  return RunFunction(f, std::move(params));
}

Variant THtScriptParser::RunFunctionIfExists(StringView name, std::vector<Variant> params) {
  // An unparsed program is an error and not a missing function, since its list of functions would
  // not be complete yet. After that, an absent function quietly gives Null.
  if (!Tree) RaiseScriptError(u"Script is not parsed");
  TScriptFunc* f = ProcList.FindProc(name);
  if (!f) return Variant::Null();
  return RunFunction(f, std::move(params));
}

// ---------------------------------------------------------------------------

THtScriptGlobal::THtScriptGlobal() : THtScriptParser(String(), NoGlobal{}) {
  // Pointing at itself makes the comparisons with this in the lookups skip the second search.
  fScriptGlobal = this;
}

THtScriptGlobal* GetScriptGlobal() {
  // Built once, on first use, even if several threads arrive together. The reserved words must
  // exist before RegisterAll, because declarations are read by the tokenizer, and nothing called
  // in here may ask for the global again.
  static THtScriptGlobal* global = [] {
    BuildReservedWordTable();
    auto* g = new THtScriptGlobal();  // lives to the end of the process
    g->RegisterAll();
    return g;
  }();
  return global;
}

}  // namespace ht
