// The host's location hooks feed the process's host location source; the location manager hears
// them through the system location service, as it hears the phone's location framework.

#include "tests/location/location_fixture.hpp"
#include "zentavo/ZentavoSDK/host.hpp"
#include "zentavo/platform/host_location_source.hpp"

#include <string>
#include <vector>

namespace zentavo::sdk::testing {
namespace {

class HostLocationHooksTest : public LocationFixture {
 protected:
  ~HostLocationHooksTest() override {
    // The source belongs to the process: leave it as it started.
    postLocationFailure();
    setLocationServicesEnabled(false);
    setLocationAuthorizationStatus(LocationAuthorizationStatus::notDetermined);
  }

  // Unlike makeManager(), this builds the manager on the system location service, so it hears the
  // process-wide host source rather than the fake service.
  std::shared_ptr<LocationManager> makeManagerOnTheSystemService() {
    return LocationManager::createForTesting(
        {platform::makeSystemLocationService(mainQueuePoster(main_.get_executor())), center_,
         global_.get_executor()});
  }

  // Drains first, so any handlers that were posted have run before the result is read.
  std::string result(const LocationManager& manager) {
    drain();
    return describe(manager.lastLocationResult());
  }
};

TEST_F(HostLocationHooksTest, TheAuthorizationReachesTheManagerAsAnAuthorizationChange) {
  // 99 is not a known status, and is expected to arrive as kUnknownStatus.
  const auto unknown = static_cast<LocationAuthorizationStatus>(99);
  struct Step {
    LocationAuthorizationStatus status;
    AuthorizationStatus expectedStatus;
    std::string expectedResult;
  };
  // The steps run in order against one manager, so the authorized steps keep the failure left by
  // the step before them.
  const Step steps[] = {
      {LocationAuthorizationStatus::denied, AuthorizationStatus::denied,
       "error:locationPermissionDenied"},
      {LocationAuthorizationStatus::notDetermined, AuthorizationStatus::notDetermined,
       "error:locationPermissionNotDetermined"},
      {LocationAuthorizationStatus::restricted, AuthorizationStatus::restricted,
       "error:locationPermissionDenied"},
      {unknown, kUnknownStatus, "error:locationPermissionUnknown"},
      // Authorized: updates start, and the earlier failure stays until a fix comes.
      {LocationAuthorizationStatus::authorizedAlways, AuthorizationStatus::authorizedAlways,
       "error:locationPermissionUnknown"},
      {LocationAuthorizationStatus::authorizedWhenInUse, AuthorizationStatus::authorizedWhenInUse,
       "error:locationPermissionUnknown"},
  };
  auto manager = makeManagerOnTheSystemService();
  // The host source starts with services off, so the manager first records
  // locationServicesDisabled.
  EXPECT_EQ(result(*manager), "error:locationServicesDisabled");
  setLocationServicesEnabled(true);
  EXPECT_TRUE(platform::HostLocationSource::shared().locationServicesEnabled());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.expectedResult);
    setLocationAuthorizationStatus(step.status);
    EXPECT_EQ(platform::HostLocationSource::shared().authorizationStatus(), step.expectedStatus);
    EXPECT_EQ(result(*manager), step.expectedResult);
  }
}

TEST_F(HostLocationHooksTest, AFixFedBeforeUpdatesStartIsDeliveredWhenTheyStart) {
  setLocationServicesEnabled(true);
  setLocationAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
  // Posted before the manager exists. Once updates start, only the newest fix (4.5, simulated) is
  // expected.
  postLocations({sdk::LocationFix{1.5, 2.5, 65, 3, false, false},
                 sdk::LocationFix{4.5, 5.5, 20, 1.25, true, false}});
  auto manager = makeManagerOnTheSystemService();
  EXPECT_EQ(result(*manager), "error:locationNotAvailable");  // authorized, not yet updating

  // Starting updates delivers the fixes that were fed earlier.
  manager->requestLocationIfAuthorized();
  EXPECT_EQ(result(*manager), "fix:4.5,5.5,20,1.25,sim=1,acc=0");

  // A failure replaces the fix. The empty batch after it leaves the failure in place until the
  // next fix.
  postLocationFailure();
  EXPECT_EQ(result(*manager), "error:locationServicesDisabled");
  postLocations({});
  EXPECT_EQ(result(*manager), "error:locationServicesDisabled");
  postLocations({sdk::LocationFix{7, 8, 5, 0, false, true}});
  EXPECT_EQ(result(*manager), "fix:7,8,5,0,sim=0,acc=1");
}

}  // namespace
}  // namespace zentavo::sdk::testing
