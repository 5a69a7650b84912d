#pragma once
// SerialTaskQueue: a private serial queue with a thread of its own, offered to the platform's
// services that report on a queue the caller gives. Owned by its maker; post() may be called from
// any thread; the destructor runs what is queued, joins the thread, and must not run on the
// queue's own thread.

#include <asio/post.hpp>

#include <functional>
#include <string>
#include <utility>

#include "zentavo/platform/task_queue.hpp"
#include "zentavo/shared/common/runtime/serial_queue.hpp"

namespace zentavo::sdk {

class SerialTaskQueue final : public platform::TaskQueue {
 public:
  explicit SerialTaskQueue(std::string label) : queue_(std::move(label)) {}

  void post(std::function<void()> task) override { asio::post(queue_.executor(), std::move(task)); }

  const std::string& label() const { return queue_.label(); }
  bool runsOnCurrentThread() const { return queue_.runsOnCurrentThread(); }

 private:
  core::SerialQueue queue_;
};

}  // namespace zentavo::sdk
