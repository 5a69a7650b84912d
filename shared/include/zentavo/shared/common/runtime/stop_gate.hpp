#pragma once

// StopGate: whether the work of one start of the SDK is still wanted, and the means to make each
// of its effects (a store, a log switch) one step with the start's stop. runIfWanted() runs an
// effect only while the start has not been stopped, and stop() waits for an effect that is under
// way: once stop() has returned, no effect of the start begins, and none is still running.
//
// Ownership: shared by the objects of one start. Threads: every member may be called from any
// thread. An effect runs under the gate's lock: it must be short and bounded, and must neither
// stop the same gate nor wait for a thread that may be stopping it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace zentavo::core {

class StopGate {
 public:
  StopGate() = default;
  StopGate(const StopGate&) = delete;
  StopGate& operator=(const StopGate&) = delete;

  bool isStopped() const noexcept { return stopped_.load(std::memory_order_acquire); }

  // Runs `effect` unless the start has been stopped; true when it ran.
  template <class Effect>
  bool runIfWanted(Effect&& effect) {
    std::lock_guard lock(mutex_);
    if (isStopped())
      return false;
    std::forward<Effect>(effect)();
    return true;
  }

  // Stops the start for good, after the effect under way, if any, and runs `last` in the same
  // step (what the start switches off as it ends). False, and `last` not run, when it had been
  // stopped already.
  template <class Last>
  bool stop(Last&& last) {
    std::lock_guard lock(mutex_);
    if (isStopped())
      return false;
    stopped_.store(true, std::memory_order_release);
    std::forward<Last>(last)();
    stoppedChanged_.notify_all();
    return true;
  }
  bool stop() {
    return stop([] {});
  }

  // Waits until the start is stopped, or for `wait` at most.
  void waitUntilStopped(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    stoppedChanged_.wait_for(lock, wait, [&] { return isStopped(); });
  }

 private:
  std::mutex mutex_;  // held by each effect and by stop()
  std::condition_variable stoppedChanged_;
  std::atomic<bool> stopped_{false};
};

}  // namespace zentavo::core
