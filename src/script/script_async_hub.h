// The live asynchronous calls and timers of one program (script_async.h starts
// them): the program cancels them and waits for running background functions
// when it is destroyed, so this table sits below the program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/values/variant.h"
#include "script/script_limits.h"

namespace ht {

class THtScriptParser;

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

}  // namespace ht
