/*
 * Runs script functions in the background or after a delay, with each call carried by one shared
 * THtAsync. The script functions fill in the call and hand it to Start, which enters it in the
 * program's hub and launches a detached thread on Work. Work runs Func or sleeps, then posts
 * ExecAfter to the main thread, which drops the call from the hub and runs After. The hub's Lock
 * guards the table, Parser, Busy and Cleared; it is released before RunLock is taken to run script
 * code.
 */
#include "script/script_async.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/system/main_thread.h"
#include "script/script_classes.h"
#include "script/script_objects.h"
#include "script/script_parser.h"

HT_REFLECT_DEFINE(ht::THtAsync) {}

namespace ht {

namespace {

using Stack = TScriptStack;

// Arguments lie on the stack with the last one at top, so with top 5 and count 3, argument 0 is at
// index 3. The 64-bit sum keeps a bad top or count from overflowing before the range check.
Variant ArgValue(Stack& s, int32_t top, int32_t count, int32_t i) {
  const int64_t at = int64_t(top) - count + 1 + i;
  if (i < 0 || i >= count || at < 0 || at >= int64_t(s.size()) || !s[size_t(at)])
    throw EHtScriptException(u"Not enough actual parameters");
  return s[size_t(at)]->Value();
}

// Live calls one program may have at a time.
constexpr size_t kMaxAsyncCalls = 256;

// A function value (@F, an anonymous function); anything else is the invalid typecast.
Variant FunctionArg(THtScriptParser* p, const Variant& v) {
  if (v.VarType() != varObject || !ScriptObjects::Resolve(v.AsObject()).As<TScriptFunc>())
    p->RaiseScriptError(u"Invalid class typecast");
  return v;
}

TScriptFunc* ResolveFunction(const Variant& v) {
  return v.VarType() == varObject ? ScriptObjects::Resolve(v.AsObject()).As<TScriptFunc>()
                                  : nullptr;
}

bool SameFunction(const Variant& a, const Variant& b) {
  return a.VarType() == varObject && b.VarType() == varObject && a.AsObject() == b.AsObject();
}

void ReportError(THtScriptParser* parser, const String& message) {
  if (parser->OnAsyncError)
    parser->OnAsyncError(message);
  else if (parser->OnConsoleLog)
    parser->OnConsoleLog(cmtError, message);
}

// On the main thread: the completion of a call.
void ExecAfter(const std::shared_ptr<THtAsyncHub>& hub, const std::shared_ptr<THtAsync>& a) {
  THtScriptParser* parser = nullptr;
  {
    std::lock_guard<std::mutex> g(hub->Lock);
    parser = hub->Parser;
    if (!parser) return;
    // The entry goes even when the call was cleared, since cancelling through Start or
    // ClearInterval only marks it and leaves it in the table.
    std::erase(hub->Threads, a);
    if (a->Cleared) return;
  }
  if (!a->Error.empty()) {
    ReportError(parser, a->Error);
    return;
  }
  TScriptFunc* after = ResolveFunction(a->After);
  if (!after) return;
  std::vector<Variant> params;
  if (!a->Func.IsEmpty()) {
    if (a->Res.IsEmptyOrNull()) return;
    // Async's completion gets the work's arguments followed by its result: Params 1, 2 and result
    // 3 call After(1, 2, 3).
    params = a->Params;
    params.push_back(a->Res);
  }
  try {
    std::lock_guard<std::recursive_mutex> running(parser->RunLock);
    THtScriptParser::RunScope scope(*parser, &a->Chain);
    parser->RunFunction(after, std::move(params));
  } catch (const Exception& e) {
    ReportError(parser, e.Message());
  }
}

// The thread of one call.
void Work(std::shared_ptr<THtAsyncHub> hub, std::shared_ptr<THtAsync> a) {
  if (a->Func.IsEmpty()) {
    // A cleared timer wakes early and still posts below; ExecAfter then removes it without calling
    // After.
    a->Wait(a->SleepTime);
  } else {
    THtScriptParser* parser = nullptr;
    {
      std::lock_guard<std::mutex> g(hub->Lock);
      parser = hub->Parser;
      // Busy rises under the same lock that showed the parser alive, so ShutdownAsync waits for
      // this run and the pointer stays valid until Busy falls.
      if (parser && !a->Cleared)
        ++hub->Busy;
      else
        parser = nullptr;
    }
    if (parser) {
      try {
        std::lock_guard<std::recursive_mutex> running(parser->RunLock);
        THtScriptParser::RunScope scope(*parser, &a->Chain);
        if (TScriptFunc* f = ResolveFunction(a->Func)) a->Res = parser->RunFunction(f, a->Params);
      } catch (const Exception& e) {
        a->Res = Variant::Null();  // a failed background function calls nothing
        a->Error = e.Message();
      } catch (...) {
        // An exception leaving a thread's function would end the process. This one leaves Error
        // empty, so ExecAfter stops at the null result.
        a->Res = Variant::Null();
      }
      std::lock_guard<std::mutex> g(hub->Lock);
      --hub->Busy;
      hub->Idle.notify_all();
    }
  }
  MainThread::Post([hub, a] { ExecAfter(hub, a); });
}

void Start(THtScriptParser* p, std::shared_ptr<THtAsync> a) {
  if (!p->AsyncHub) {
    p->AsyncHub = std::make_shared<THtAsyncHub>();
    p->AsyncHub->Parser = p;
  }
  std::shared_ptr<THtAsyncHub> hub = p->AsyncHub;
  {
    std::lock_guard<std::mutex> g(hub->Lock);
    if (size_t(std::count_if(hub->Threads.begin(), hub->Threads.end(),
                             [](const auto& t) { return !t->Cleared; })) >= kMaxAsyncCalls)
      throw EHtScriptException(u"Too many asynchronous calls");
    // A newer call with the same completion function replaces the older ones.
    for (const auto& old : hub->Threads)
      if (!old->Cleared && SameFunction(old->After, a->After)) {
        old->Cleared = true;
        old->Signal();
      }
    hub->Threads.push_back(a);
  }
  // Set before the thread exists, because Work uses these fields without taking a lock for them.
  a->Res = Variant::Null();
  a->Chain = p->ChainBudget();
  std::thread(Work, hub, a).detach();
}

void AsyncFn(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  if (n < 2) p->RaiseScriptError(u"Parameter count mismatch for function Async");
  auto a = std::make_shared<THtAsync>();
  a->Func = FunctionArg(p, ArgValue(s, top, n, 0));
  a->After = FunctionArg(p, ArgValue(s, top, n, 1));
  if (n > 2) {
    const Variant params = ArgValue(s, top, n, n - 1);
    // An array is spread into separate arguments, so [1, 2] calls Func(1, 2), while a plain 5
    // calls Func(5).
    if (params.IsArray())
      a->Params.assign(params.ArrayItems().begin(), params.ArrayItems().end());
    else
      a->Params.push_back(params);
  }
  Start(p, std::move(a));
}

void SetTimeoutFn(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  if (n < 2) p->RaiseScriptError(u"Parameter count mismatch for function SetTimeout");
  auto a = std::make_shared<THtAsync>();
  // Func stays Empty, which is how Work and ExecAfter recognise a timer.
  a->After = FunctionArg(p, ArgValue(s, top, n, n - 2));
  a->SleepTime = ArgValue(s, top, n, n - 1).AsInteger();
  // The handle is taken before the move into Start, which leaves a null.
  res = ObjecttoVariant(a.get());
  Start(p, std::move(a));
}

void ClearIntervalFn(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  if (n < 1 || !p->AsyncHub) return;
  const Variant v = ArgValue(s, top, n, 0);
  if (v.VarType() != varObject) return;
  THtAsync* target = ScriptObjects::Resolve(v.AsObject()).As<THtAsync>();
  if (!target) return;
  std::lock_guard<std::mutex> g(p->AsyncHub->Lock);
  // target is only compared, so a handle whose call has already left the table changes nothing.
  for (const auto& a : p->AsyncHub->Threads)
    if (a.get() == target) {
      a->Cleared = true;
      a->Signal();
    }
}

}  // namespace

void RegisterAsyncFunctions(THtScriptGlobal* g) {
  g->RegisterHostClass(Reflect::ClassOf<THtAsync>());
  g->RegisterMagic(u"Async", -1, 0, AsyncFn,
                   u"function Async(AsyncFunction, AfterFunction: procedure; [Params: array of "
                   u"variant])");
  g->RegisterMagic(u"SetTimeout", -1, 22, SetTimeoutFn,
                   u"function SetTimeout(AFunction: procedure; TimeOut: integer): THtAsync");
  g->RegisterMagic(u"ClearInterval", -1, 0, ClearIntervalFn,
                   u"procedure ClearInterval(Async: THtAsync)");
}

}  // namespace ht
