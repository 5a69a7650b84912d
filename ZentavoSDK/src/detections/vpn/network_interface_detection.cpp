/*
 * Asks a newly made path monitor for its first network path report and reports status false when
 * that path is satisfied and uses an interface of type other. awaitFirstPathReport() keeps this
 * thread waiting up to the bound; when no report arrives in time, status true is sent from this
 * thread instead. The public constructor uses REPORT_BOUND, while createForTesting() sets its own
 * bound and factory.
 */
#include "detections/vpn/network_interface_detection.hpp"

#include <optional>
#include <string>
#include <utility>

#include "util/first_path_report.hpp"
#include "zentavo/platform/platform.hpp"

namespace zentavo::sdk {

NetworkInterfaceDetection::NetworkInterfaceDetection(core::Configurations configurations,
                                                     MonitorFactory makeMonitor)
    : NetworkInterfaceDetection(std::move(configurations), std::move(makeMonitor), REPORT_BOUND) {}

NetworkInterfaceDetection::NetworkInterfaceDetection(core::Configurations configurations,
                                                     MonitorFactory makeMonitor,
                                                     std::chrono::milliseconds bound)
    : makeMonitor_(std::move(makeMonitor)), bound_(bound) {
  setConfigurations(std::move(configurations));
}

std::unique_ptr<NetworkInterfaceDetection> NetworkInterfaceDetection::createForTesting(
    core::Configurations configurations, MonitorFactory makeMonitor,
    std::chrono::milliseconds bound) {
  return std::unique_ptr<NetworkInterfaceDetection>(
      new NetworkInterfaceDetection(std::move(configurations), std::move(makeMonitor), bound));
}

// Makes a new monitor on every call, so each detect() gets a monitor of its own.
NetworkInterfaceDetection::MonitorFactory NetworkInterfaceDetection::platformMonitors() {
  return [] { return platform::currentPlatform().makePathMonitor(); };
}

void NetworkInterfaceDetection::detect(core::TriggeredBy triggeredBy, Completion completion) {
  const core::CheckType checkType = type();
  std::unique_ptr<platform::PathMonitor> monitor = makeMonitor_ ? makeMonitor_() : nullptr;
  // In time, the completion runs on the monitor's queue while this thread waits for it.
  const bool reported = awaitFirstPathReport(
      std::move(monitor), std::string(QUEUE_LABEL), bound_,
      [&completion, checkType, triggeredBy](const platform::NetworkPath& path) {
        // For example, a satisfied path over an interface of type other gives usesOther true and
        // status false; an unsatisfied path gives status true whatever interfaces it lists.
        const bool usesOther = path.status == platform::PathStatus::satisfied &&
                               path.usesInterfaceType(platform::InterfaceType::other);
        completion(core::CheckResult(!usesOther, checkType, std::nullopt, 0, triggeredBy));
      });
  // The callback captures completion by reference, which holds only while this call is running;
  // this fallback covers a wait that ended without a report.
  if (!reported)
    completion(core::CheckResult(true, checkType, std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
