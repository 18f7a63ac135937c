/*
 * Wakes or waits on a single call, and shuts down a program's calls by cancelling them all and
 * blocking until no background function runs.
 */
#include "script/script_async_hub.h"

#include <algorithm>
#include <chrono>

#include "script/script_values.h"

namespace ht {

THtAsync::~THtAsync() {
  ScriptObjects::Forget(this);
}

void THtAsync::Signal() {
  std::lock_guard<std::mutex> g(lock_);
  signalled_ = true;
  cv_.notify_all();
}

bool THtAsync::Wait(int32_t ms) {
  std::unique_lock<std::mutex> g(lock_);
  return cv_.wait_for(g, std::chrono::milliseconds(std::max(ms, 0)), [this] { return signalled_; });
}

void ShutdownAsync(THtAsyncHub& hub) {
  std::unique_lock<std::mutex> g(hub.Lock);
  hub.Parser = nullptr;
  for (const auto& a : hub.Threads) {
    a->Cleared = true;
    a->Signal();
  }
  hub.Threads.clear();
  // The wait releases hub.Lock, which Work needs to lower Busy.
  hub.Idle.wait(g, [&] { return hub.Busy == 0; });
}

}  // namespace ht
