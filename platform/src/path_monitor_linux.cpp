/*
 * Posts a single report of the current interfaces onto the queue given to start, then does nothing
 * more. The posted task shares the monitor's state and holds its own copy of the inspector, so it
 * can run after the monitor is destroyed; cancelling through the shared flag stops it from
 * reaching the handler.
 */
#include "path_monitor_linux.hpp"

namespace zentavo::platform::detail {

LinuxPathMonitor::LinuxPathMonitor(InterfaceInspector inspect)
    : inspect_(std::move(inspect)), state_(std::make_shared<State>()) {}

LinuxPathMonitor::~LinuxPathMonitor() {
  // Cancelling here keeps a pending report from calling the handler after the monitor is gone.
  cancel();
}

void LinuxPathMonitor::setUpdateHandler(UpdateHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

void LinuxPathMonitor::start(std::shared_ptr<TaskQueue> queue) {
  {
    std::lock_guard lock(state_->mutex);
    // Only the first start with a queue posts; a repeated start, a start after cancel, or a null
    // queue does nothing.
    if (state_->started || state_->cancelled || !queue) {
      return;
    }
    state_->started = true;
  }
  queue->post([state = state_, inspect = inspect_] {
    {
      std::lock_guard lock(state->mutex);
      if (state->cancelled) {
        return;
      }
    }
    const NetworkPath path = NetworkPath::fromInterfaces(inspect());
    UpdateHandler handler;
    {
      std::lock_guard lock(state->mutex);
      // Checked again after the inspection, since cancel may run while the interfaces are being
      // read.
      if (state->cancelled) {
        return;
      }
      handler = state->handler;
    }
    // Called without the lock, so that the handler may cancel the monitor.
    if (handler) {
      handler(path);
    }
  });
}

void LinuxPathMonitor::cancel() {
  std::lock_guard lock(state_->mutex);
  state_->cancelled = true;
}

}  // namespace zentavo::platform::detail
