// Asynchronous calls and timers of scripts: Async(Work, Done [, Params]),
// SetTimeout(F, Milliseconds) and ClearInterval(Handle).
//
// Each call starts one thread of its own. Async runs Work with Params on it, then
// Done with Params and Work's result on the main thread (MainThread::Post: the
// host's event loop, or MainThread::Pump); Done is not called when Work gives
// nothing or fails. SetTimeout waits, then runs F on the main thread. A newer call
// with the same completion function, ClearInterval and the end of the program
// cancel a call: a waiting timer wakes at once and nothing more is called.
//
// A program's state is not shared between threads at the same time: background
// functions take the program's run lock, so they run while no other script code
// of that program runs (the main block holds the lock while it runs). Each runs
// under the program's limits, so one that runs too long ends and gives the lock
// back. A program that is destroyed waits for a background function that is
// running.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/values/reflect.h"
#include "core/values/variant.h"
#include "script/script_limits.h"

namespace ht {

class THtScriptParser;
class THtScriptGlobal;
struct THtAsyncHub;

class THtAsync {
 public:
  THtAsync() = default;
  THtAsync(const THtAsync&) = delete;
  THtAsync& operator=(const THtAsync&) = delete;
  ~THtAsync();

  Variant Res;
  std::vector<Variant> Params;
  Variant Func;   // the background function (Async), Empty for SetTimeout
  Variant After;  // the completion function
  int32_t SleepTime = 0;
  bool Cleared = false;  // guarded by the hub's lock
  // The budget this call continues (script_limits.h): the run that started it when
  // that run was itself a timer or background call; else made when the call runs.
  std::shared_ptr<THtRunBudget> Chain;
  String Error;  // the message of a failed background function

  // Wakes a waiting timer.
  void Signal();
  // Waits up to ms milliseconds; true when signalled.
  bool Wait(int32_t ms);

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

// The live calls of one program.
struct THtAsyncHub {
  std::mutex Lock;
  std::condition_variable Idle;
  THtScriptParser* Parser = nullptr;  // null once the program is gone
  int32_t Busy = 0;                   // background functions running
  std::vector<std::shared_ptr<THtAsync>> Threads;
};

// Cancels every call of a program and waits for running background functions
// (the program's destructor calls it).
void ShutdownAsync(THtAsyncHub& hub);

// Registers Async, SetTimeout and ClearInterval.
void RegisterAsyncFunctions(THtScriptGlobal* global);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtAsync, void);
