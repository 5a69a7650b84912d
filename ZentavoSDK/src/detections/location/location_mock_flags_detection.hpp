#pragma once

// LocationMockFlagsDetection: reports a location fix that was simulated by software or produced by
// an accessory, from the location manager's last result; it never waits for a fresh fix. When there
// is no fix its status is false and its error text names the reason. Owned by the manager's
// operation list; detect() runs on worker threads, possibly on two at once, and only reads.

#include "location/location_manager.hpp"
#include "zentavo/shared/detections/location/location_mock_flags_operation.hpp"

#include <memory>

namespace zentavo::sdk {

class LocationMockFlagsDetection final : public core::LocationMockFlagsOperation {
 public:
  // Reads `locationManager`, or LocationManager::shared() when none is given.
  explicit LocationMockFlagsDetection(core::Configurations configurations,
                                      std::shared_ptr<LocationManager> locationManager = nullptr);

  void detect(core::TriggeredBy triggeredBy, core::CheckOperation::Completion completion) override;

 private:
  const std::shared_ptr<LocationManager> locationManager_;
};

}  // namespace zentavo::sdk
