#pragma once

// FakePathMonitor: a path monitor whose report is the path the test chose. Like the real one it
// posts its first report to the caller's queue at start and reports nothing after cancel(). Its
// Record (shared, readable after the monitor is gone) tells whether it was started and cancelled
// and how many reports reached the handler.

#include "zentavo/platform/path_monitor.hpp"

#include <atomic>
#include <memory>
#include <mutex>

namespace zentavo::platform::testing {

class FakePathMonitor final : public PathMonitor {
 public:
  struct Record {
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> reports{0};
  };

  explicit FakePathMonitor(NetworkPath path, std::shared_ptr<Record> record = nullptr)
      : state_(std::make_shared<State>()) {
    state_->path = std::move(path);
    state_->record = record ? std::move(record) : std::make_shared<Record>();
  }
  ~FakePathMonitor() override { cancel(); }

  void setUpdateHandler(UpdateHandler handler) override {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
  }

  void start(std::shared_ptr<TaskQueue> queue) override {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->record->started || state_->record->cancelled || !queue) {
        return;
      }
      state_->record->started = true;
    }
    queue->post([state = state_] {
      UpdateHandler handler;
      {
        std::lock_guard lock(state->mutex);
        if (state->record->cancelled) {
          return;
        }
        handler = state->handler;
      }
      if (handler) {
        state->record->reports.fetch_add(1);
        handler(state->path);
      }
    });
  }

  void cancel() override {
    std::lock_guard lock(state_->mutex);
    state_->record->cancelled = true;
  }

  std::shared_ptr<Record> record() const { return state_->record; }

 private:
  struct State {
    std::mutex mutex;
    NetworkPath path;                // set before start, then only read
    UpdateHandler handler;           // guarded by mutex
    std::shared_ptr<Record> record;  // set at construction
  };
  std::shared_ptr<State> state_;
};

}  // namespace zentavo::platform::testing
