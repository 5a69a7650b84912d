/*
 * Reads the location manager's last result once per detect() and turns it into a check result:
 * status true when the fix is neither simulated by software nor produced by an accessory, and
 * status false with the reason's text when there is no fix.
 */
#include "detections/location/location_mock_flags_detection.hpp"

#include <optional>
#include <string>
#include <utility>

namespace zentavo::sdk {

LocationMockFlagsDetection::LocationMockFlagsDetection(
    core::Configurations configurations, std::shared_ptr<LocationManager> locationManager)
    : locationManager_(std::move(locationManager)) {
  setConfigurations(std::move(configurations));
}

void LocationMockFlagsDetection::detect(core::TriggeredBy triggeredBy,
                                        core::CheckOperation::Completion completion) {
  // A detection built without a manager falls back to the shared one at each call, not once at
  // construction.
  const auto manager = locationManager_ ? locationManager_ : LocationManager::shared();
  const LocationResult result = manager->lastLocationResult();
  bool status = false;
  std::optional<std::string> error;
  if (result.has_value())
    status = !result->sourceInfo.isSimulatedBySoftware && !result->sourceInfo.isProducedByAccessory;
  else
    error = std::string(rawValue(result.error()));
  completion(core::CheckResult(status, type(), std::move(error), 0, triggeredBy));
}

}  // namespace zentavo::sdk
