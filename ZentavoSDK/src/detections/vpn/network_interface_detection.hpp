#pragma once
// NetworkInterfaceDetection: reports a network path that runs over an interface of type other
// (a tunnel, a point-to-point link and the like). Owned by the manager's operation list; detect()
// runs on worker threads, possibly on two at once. Each call makes its own path monitor and its own
// "Monitor" serial queue (a thread of its own), calls the completion on that queue with the
// monitor's first report, and holds the calling thread until then, at most REPORT_BOUND.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "zentavo/platform/path_monitor.hpp"
#include "zentavo/shared/detections/vpn/network_interface_operation.hpp"

namespace zentavo::sdk {

class NetworkInterfaceDetection final : public core::NetworkInterfaceOperation {
 public:
  using MonitorFactory = std::function<std::unique_ptr<platform::PathMonitor>()>;

  static constexpr std::string_view QUEUE_LABEL = "Monitor";
  // The monitor reports at once; one that has not reported after this long is given up, so that a
  // monitor that never answers cannot hold a worker for good. The result is then status true (no
  // sign found), delivered on the calling thread, and a report that comes later is ignored.
  static constexpr std::chrono::milliseconds REPORT_BOUND{5000};

  // Each pass asks makeMonitor for a new, unstarted monitor; by default the platform in force at
  // that moment makes it.
  explicit NetworkInterfaceDetection(core::Configurations configurations,
                                     MonitorFactory makeMonitor = platformMonitors());

  // A detection that gives up after `bound` instead of REPORT_BOUND.
  static std::unique_ptr<NetworkInterfaceDetection> createForTesting(
      core::Configurations configurations, MonitorFactory makeMonitor,
      std::chrono::milliseconds bound);

  // Status false when the first reported path is satisfied and uses an interface of type other.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  NetworkInterfaceDetection(core::Configurations configurations, MonitorFactory makeMonitor,
                            std::chrono::milliseconds bound);
  static MonitorFactory platformMonitors();

  const MonitorFactory makeMonitor_;
  const std::chrono::milliseconds bound_;
};

}  // namespace zentavo::sdk
