/*
 * Tests that LocationMockFlagsDetection turns the location manager's state into one
 * MOCK_LOCATION_FLAGS result. Each case builds fake state through the fixture: setState, then
 * makeManager, then drain, and optionally a delivered fix. It then runs detect() through run(),
 * which requires exactly one result, delivered on the calling thread. The table covers service and
 * permission errors, a missing fix and the source information of a fix. The other tests check that
 * the map is kept but not read, and that the shared manager is used when none is passed.
 */
#include "detections/location/location_mock_flags_detection.hpp"

#include "tests/location/location_fixture.hpp"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zentavo::sdk::testing {
namespace {

using core::CheckResult;
using core::CheckType;
using core::TriggeredBy;

class LocationMockFlagsDetectionTest : public LocationFixture {
 protected:
  // Runs detect() on the calling thread; expects exactly one result, delivered on that thread.
  static std::optional<CheckResult> run(core::CheckOperation& detection, TriggeredBy trigger) {
    // The callback captures results by reference, which holds only because the one result must
    // arrive before detect() returns; the count check below fails the test when none or two came.
    std::vector<CheckResult> results;
    const auto caller = std::this_thread::get_id();
    detection.detect(trigger, [&results, caller](CheckResult result) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      results.push_back(std::move(result));
    });
    EXPECT_EQ(results.size(), 1u);
    if (results.empty())
      return std::nullopt;
    return results.front();
  }
};

TEST_F(LocationMockFlagsDetectionTest, ResultFollowsTheLastLocationResult) {
  // One row per manager state: whether services are on, the authorization, an optional fix to
  // deliver, and the status and error text the result must carry.
  struct Case {
    bool servicesEnabled;
    AuthorizationStatus status;
    std::optional<LocationFix> fix;
    bool expectedStatus;
    std::optional<std::string> expectedError;
  };
  const auto authorized = AuthorizationStatus::authorizedWhenInUse;
  // Every fix has the same numbers; only the source information differs, so the last four rows
  // turn on it alone.
  const auto fix = [](std::optional<LocationSourceInformation> source) {
    return LocationFix{1.5, 2.5, 65.0, -1.0, source};
  };
  // Errors are decided before any fix: the first row is authorized yet still fails on disabled
  // services. With a fix, status is true when it has no source information or both flags are
  // false, and false when either flag is set.
  const Case cases[] = {
      {false, authorized, std::nullopt, false, "locationServicesDisabled"},
      {true, AuthorizationStatus::denied, std::nullopt, false, "locationPermissionDenied"},
      {true, AuthorizationStatus::restricted, std::nullopt, false, "locationPermissionDenied"},
      {true, AuthorizationStatus::notDetermined, std::nullopt, false,
       "locationPermissionNotDetermined"},
      {true, kUnknownStatus, std::nullopt, false, "locationPermissionUnknown"},
      {true, authorized, std::nullopt, false, "locationNotAvailable"},
      {true, authorized, fix(std::nullopt), true, std::nullopt},
      {true, authorized, fix(LocationSourceInformation{false, false}), true, std::nullopt},
      {true, authorized, fix(LocationSourceInformation{true, false}), false, std::nullopt},
      {true, authorized, fix(LocationSourceInformation{false, true}), false, std::nullopt},
  };
  // Triggers cycle by row: row 7 gets triggers[7 % 3], USER, and the result must echo it.
  const TriggeredBy triggers[] = {TriggeredBy::INIT, TriggeredBy::USER, TriggeredBy::PERIODIC};
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index);
    // A fresh fake service per row keeps fixes delivered in one row from reaching the next.
    service_ = std::make_shared<platform::testing::FakeLocationService>(
        mainQueuePoster(main_.get_executor()));
    setState(c.servicesEnabled, c.status);
    auto manager = makeManager();
    // drain() runs what was posted to the main queue, so the manager has settled before a fix
    // arrives, and again before the detection reads it.
    drain();
    if (c.fix) {
      service_->deliverLocations({*c.fix});
      drain();
    }
    LocationMockFlagsDetection detection({}, manager);
    const TriggeredBy trigger = triggers[index++ % 3];
    EXPECT_EQ(run(detection, trigger), CheckResult(c.expectedStatus, CheckType::MOCK_LOCATION_FLAGS,
                                                   c.expectedError, 0, trigger));
  }
}

// The map is kept and returned as given, yet a detection with entries gives the same result as one
// with none.
TEST_F(LocationMockFlagsDetectionTest, KeepsItsMapWithoutReadingIt) {
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  drain();
  const core::Configurations map{{"key", "value"}};
  LocationMockFlagsDetection withMap(map, manager);
  LocationMockFlagsDetection withoutMap({}, manager);
  EXPECT_EQ(withMap.configurations(), map);
  EXPECT_EQ(withMap.type(), CheckType::MOCK_LOCATION_FLAGS);
  EXPECT_TRUE(withMap.runtimeCheck());
  EXPECT_EQ(run(withMap, TriggeredBy::USER), run(withoutMap, TriggeredBy::USER));
}

TEST_F(LocationMockFlagsDetectionTest, ReadsTheSharedManagerWhenGivenNone) {
  setState(true, AuthorizationStatus::denied);
  auto manager = makeManager();
  drain();
  LocationManager::setSharedForTesting(manager);
  // No manager passed: the detection must fall back to the shared one installed above.
  LocationMockFlagsDetection detection({});
  const auto result = run(detection, TriggeredBy::INIT);
  // Cleared before the assertions, so a failing ASSERT_TRUE cannot leave this manager installed
  // for later tests.
  LocationManager::setSharedForTesting(nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->error(), std::optional<std::string>("locationPermissionDenied"));
}

}  // namespace
}  // namespace zentavo::sdk::testing
