/*
 * Hands functions to the main thread through an installed dispatcher or, without one, through a
 * built-in queue that is pumped by hand.
 */
#include "core/system/main_thread.h"

#include <atomic>

namespace ht {

void ManualDispatcher::Post(std::function<void()> fn) {
  std::lock_guard guard(lock_);
  queue_.push_back(std::move(fn));
}

size_t ManualDispatcher::Pump() {
  size_t ran = 0;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard guard(lock_);
      if (queue_.empty()) break;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs outside the lock, because fn may call Post, which takes the same non-recursive mutex.
    fn();
    ++ran;
  }
  return ran;
}

size_t ManualDispatcher::Pending() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

namespace {

// Never destroyed: background threads (script calls, the animation thread) may
// still post while the process exits, after static objects are gone.
ManualDispatcher& BuiltIn() {
  static ManualDispatcher* d = new ManualDispatcher;
  return *d;
}

std::atomic<IMainThreadDispatcher*> g_dispatcher{nullptr};

// Taken on the first call of IsMainThread or SetMainThreadId; Post and Pump do not fix it.
std::thread::id& MainId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  IMainThreadDispatcher* d = g_dispatcher.load();
  (d ? *d : BuiltIn()).Post(std::move(fn));
}

void MainThread::SetDispatcher(IMainThreadDispatcher* d) { g_dispatcher.store(d); }

// Work posted while a dispatcher is installed went to that dispatcher and is not run here.
size_t MainThread::Pump() { return BuiltIn().Pump(); }

bool MainThread::IsMainThread() { return std::this_thread::get_id() == MainId(); }

void MainThread::SetMainThreadId(std::thread::id id) { MainId() = id; }

}  // namespace ht
