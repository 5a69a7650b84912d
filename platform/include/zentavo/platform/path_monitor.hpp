#pragma once

// PathMonitor: watches the device's network path and reports it to an update handler on a queue
// that the caller gives. Owned by its maker. setUpdateHandler() is called before start();
// start() and cancel() may be called from any thread, cancel() also from inside the handler.
// After cancel() no report begins; a report that another thread is already delivering may still
// finish. Destroying the monitor cancels it.

#include "zentavo/platform/network_path.hpp"
#include "zentavo/platform/task_queue.hpp"

#include <functional>
#include <memory>

namespace zentavo::platform {

class PathMonitor {
 public:
  using UpdateHandler = std::function<void(const NetworkPath& path)>;

  virtual ~PathMonitor() = default;

  virtual void setUpdateHandler(UpdateHandler handler) = 0;

  // Starts watching: the first report is posted to queue at once. A monitor starts once; a later
  // call, or a call after cancel(), does nothing.
  virtual void start(std::shared_ptr<TaskQueue> queue) = 0;

  virtual void cancel() = 0;
};

}  // namespace zentavo::platform
