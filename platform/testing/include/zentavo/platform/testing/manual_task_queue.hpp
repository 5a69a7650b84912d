#pragma once

// ManualTaskQueue: keeps posted tasks until the test runs them, on the test's own thread. post()
// is safe from any thread.

#include "zentavo/platform/task_queue.hpp"

#include <deque>
#include <functional>
#include <mutex>

namespace zentavo::platform::testing {

class ManualTaskQueue final : public TaskQueue {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }

  // Runs tasks, those posted meanwhile included, until none is left; returns how many ran.
  int runAll() {
    int count = 0;
    while (auto task = next()) {
      task();
      ++count;
    }
    return count;
  }

  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::function<void()> next() {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) {
      return nullptr;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;  // guarded by mutex_
};

}  // namespace zentavo::platform::testing
