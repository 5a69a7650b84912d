#pragma once

// ManualMainQueue: a main queue that the test runs by hand. Anyone may post to it from any thread;
// runPending() runs, on the calling thread, everything queued until nothing is left, including what
// the functions it runs queue in turn.

#include "zentavo/platform/main_queue_poster.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace zentavo::platform::testing {

class ManualMainQueue {
 public:
  MainQueuePoster poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    };
  }

  // Returns how many functions ran.
  std::size_t runPending() {
    std::size_t ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty())
          return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

  std::size_t pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace zentavo::platform::testing
