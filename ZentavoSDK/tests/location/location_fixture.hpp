#pragma once

// A location manager on a fake location service, with the main queue and the global concurrent
// queue each an io_context that the test runs itself.

#include "location/location_manager.hpp"
#include "util/main_queue.hpp"
#include "zentavo/platform/testing/fake_location_service.hpp"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>

#include <memory>
#include <sstream>
#include <string>

namespace zentavo::sdk::testing {

using platform::AuthorizationStatus;
using platform::LocationFix;
using platform::LocationSourceInformation;

// A status that the SDK does not know.
inline constexpr auto kUnknownStatus = static_cast<AuthorizationStatus>(99);

// "error:<name>" or "fix:<lat>,<lon>,<accuracy>,<speed>,sim=<0|1>,acc=<0|1>".
inline std::string describe(const LocationResult& result) {
  std::ostringstream out;
  if (!result.has_value()) {
    out << "error:" << rawValue(result.error());
  } else {
    out << "fix:" << result->latitude << "," << result->longitude << "," << result->accuracy << ","
        << result->speed << ",sim=" << result->sourceInfo.isSimulatedBySoftware
        << ",acc=" << result->sourceInfo.isProducedByAccessory;
  }
  return out.str();
}

inline std::string describe(LocationError error) {
  return "error:" + std::string(rawValue(error));
}

class LocationFixture : public ::testing::Test {
 protected:
  std::shared_ptr<LocationManager> makeManager() {
    return LocationManager::createForTesting({service_, center_, global_.get_executor()});
  }

  // Runs both queues until neither has anything left.
  void drain() {
    for (;;) {
      main_.restart();
      global_.restart();
      if (main_.poll() + global_.poll() == 0)
        return;
    }
  }

  void setState(bool servicesEnabled, AuthorizationStatus status) {
    service_->setLocationServicesEnabled(servicesEnabled);
    service_->setAuthorizationStatus(status);
  }

  asio::io_context main_;
  asio::io_context global_;
  std::shared_ptr<platform::testing::FakeLocationService> service_ =
      std::make_shared<platform::testing::FakeLocationService>(
          mainQueuePoster(main_.get_executor()));
  std::shared_ptr<platform::NotificationCenter> center_ =
      std::make_shared<platform::NotificationCenter>(mainQueuePoster(main_.get_executor()));
};

}  // namespace zentavo::sdk::testing
