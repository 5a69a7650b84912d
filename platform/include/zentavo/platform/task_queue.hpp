#pragma once

// TaskQueue: somewhere to run work, given by the caller of a platform service that reports
// asynchronously (for example a private serial queue with a thread of its own). post() may be
// called from any thread; the queue runs each task once, in the order posted, never on the
// caller's stack.

#include <functional>

namespace zentavo::platform {

class TaskQueue {
 public:
  virtual ~TaskQueue() = default;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace zentavo::platform
