#pragma once

// The Linux path monitor: at start it posts one report, made from the interface inspection on the
// caller's queue. Later changes of the network are not watched.

#include "network_interfaces_linux.hpp"
#include "zentavo/platform/path_monitor.hpp"

#include <memory>
#include <mutex>

namespace zentavo::platform::detail {

class LinuxPathMonitor final : public PathMonitor {
 public:
  explicit LinuxPathMonitor(InterfaceInspector inspect);
  ~LinuxPathMonitor() override;

  void setUpdateHandler(UpdateHandler handler) override;
  void start(std::shared_ptr<TaskQueue> queue) override;
  void cancel() override;

 private:
  // Shared with the posted report, which may run after the monitor is gone.
  struct State {
    std::mutex mutex;
    UpdateHandler handler;   // guarded by mutex
    bool started = false;    // guarded by mutex
    bool cancelled = false;  // guarded by mutex
  };

  InterfaceInspector inspect_;
  std::shared_ptr<State> state_;
};

}  // namespace zentavo::platform::detail
