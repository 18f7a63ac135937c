// Work posted to the main (user-interface) thread.
//
// Background threads never touch windows or documents shown on screen; they post
// a function instead. The Qt layer installs a dispatcher that runs posted work in
// the event loop; without one, posted work waits in a queue that the owner of the
// main thread (a test, a command-line tool) runs with Pump.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ht {

class IMainThreadDispatcher {
 public:
  virtual ~IMainThreadDispatcher() = default;
  virtual void Post(std::function<void()> fn) = 0;
};

// A dispatcher pumped by hand: Post queues, Pump runs what is queued.
class ManualDispatcher final : public IMainThreadDispatcher {
 public:
  void Post(std::function<void()> fn) override;
  // Runs every queued function (including ones posted while pumping); returns how many ran.
  size_t Pump();
  size_t Pending() const;

 private:
  mutable std::mutex lock_;
  std::deque<std::function<void()>> queue_;
};

class MainThread {
 public:
  // Queues fn to run on the main thread.
  static void Post(std::function<void()> fn);
  // Installs a dispatcher (nullptr restores the built-in manual queue). The caller
  // keeps ownership and keeps it alive while installed.
  static void SetDispatcher(IMainThreadDispatcher* d);
  // Runs the built-in manual queue; returns how many functions ran.
  static size_t Pump();
  // The thread that first touched MainThread (or was set) is the main thread.
  static bool IsMainThread();
  static void SetMainThreadId(std::thread::id id);
};

}  // namespace ht
