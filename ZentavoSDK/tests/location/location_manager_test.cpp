/*
 * Tests LocationManager on the fake service from LocationFixture. Each test acts, then calls
 * drain() to run the work queued on the main and global queues, then reads lastLocationResult. The
 * tests cover the setup at construction, the authorization checks at construction and on request,
 * authorization changes, keeping fixes and replacing them with failures, the app moving between
 * background and foreground, whole values under concurrent reads, a host-fed service, and
 * replacing the shared manager.
 */
#include "tests/location/location_fixture.hpp"
#include "zentavo/platform/host_location_source.hpp"

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zentavo::sdk::testing {
namespace {

using LocationManagerTest = LocationFixture;

// Only the latitude varies. Longitude 2.5, accuracy 65 and speed -1 match the expected Locations
// below.
LocationFix fixAt(double latitude, std::optional<LocationSourceInformation> source = std::nullopt) {
  return LocationFix{latitude, 2.5, 65.0, -1.0, source};
}

TEST_F(LocationManagerTest, ConstructionSetsUpTheServiceAndLeavesTheTestToTheGlobalQueue) {
  setState(false, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  EXPECT_TRUE(service_->hasDelegate());
  EXPECT_EQ(service_->desiredAccuracy(), 100.0);
  // Before the drain, the result is still locationNotAvailable, because the authorization check
  // waits on the global queue.
  EXPECT_EQ(describe(manager->lastLocationResult()), describe(LocationError::locationNotAvailable));

  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(LocationError::locationServicesDisabled));
  // With services off, updates are never started.
  EXPECT_EQ(service_->startCount(), 0);
}

TEST_F(LocationManagerTest, AuthorizationTestsAtConstructionAndOnRequest) {
  struct Case {
    bool servicesEnabled;
    AuthorizationStatus status;
    LocationError expected;
    bool startsUpdates;
  };
  // Services off wins over authorizedAlways, and restricted maps to the same error as denied. Only
  // the two authorized statuses start updates, and they leave locationNotAvailable in place.
  const Case cases[] = {
      {false, AuthorizationStatus::authorizedAlways, LocationError::locationServicesDisabled,
       false},
      {true, AuthorizationStatus::restricted, LocationError::locationPermissionDenied, false},
      {true, AuthorizationStatus::denied, LocationError::locationPermissionDenied, false},
      {true, AuthorizationStatus::notDetermined, LocationError::locationPermissionNotDetermined,
       false},
      {true, AuthorizationStatus::authorizedAlways, LocationError::locationNotAvailable, true},
      {true, AuthorizationStatus::authorizedWhenInUse, LocationError::locationNotAvailable, true},
      {true, kUnknownStatus, LocationError::locationPermissionUnknown, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "enabled=" << c.servicesEnabled << " status=" << static_cast<int>(c.status));
    // A fresh service for each case, so update state and counts don't carry over.
    service_ = std::make_shared<platform::testing::FakeLocationService>(
        mainQueuePoster(main_.get_executor()));
    setState(c.servicesEnabled, c.status);
    auto manager = makeManager();
    drain();
    EXPECT_EQ(describe(manager->lastLocationResult()), describe(c.expected));
    EXPECT_FALSE(service_->isUpdating());  // the construction never starts updates

    manager->requestLocationIfAuthorized();
    EXPECT_FALSE(service_->isUpdating());  // the request runs on the global queue
    drain();
    EXPECT_EQ(describe(manager->lastLocationResult()), describe(c.expected));
    EXPECT_EQ(service_->isUpdating(), c.startsUpdates);
  }
}

TEST_F(LocationManagerTest, AuthorizationChangeSkipsTheServicesSwitch) {
  struct Case {
    AuthorizationStatus status;
    LocationError expected;
    bool startsUpdates;
  };
  const Case cases[] = {
      {AuthorizationStatus::restricted, LocationError::locationPermissionDenied, false},
      {AuthorizationStatus::denied, LocationError::locationPermissionDenied, false},
      {AuthorizationStatus::notDetermined, LocationError::locationPermissionNotDetermined, false},
      // Being authorized leaves the earlier failure in place until a fix comes.
      {AuthorizationStatus::authorizedAlways, LocationError::locationServicesDisabled, true},
      {AuthorizationStatus::authorizedWhenInUse, LocationError::locationServicesDisabled, true},
      {kUnknownStatus, LocationError::locationPermissionUnknown, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    service_ = std::make_shared<platform::testing::FakeLocationService>(
        mainQueuePoster(main_.get_executor()));
    // With services off at construction, the manager records locationServicesDisabled. The later
    // authorization change does not check the switch again, so authorized statuses still start
    // updates and keep that failure.
    setState(false, AuthorizationStatus::notDetermined);
    auto manager = makeManager();
    drain();
    // Delivered on the main queue, so nothing changes until the drain.
    service_->changeAuthorization(c.status);
    EXPECT_FALSE(service_->isUpdating());  // delivered on the main queue
    drain();
    EXPECT_EQ(describe(manager->lastLocationResult()), describe(c.expected));
    EXPECT_EQ(service_->isUpdating(), c.startsUpdates);
  }
}

TEST_F(LocationManagerTest, FixKeepsPositionSpeedAndSourceInformation) {
  struct Case {
    std::optional<LocationSourceInformation> source;
    SourceInfo expected;
  };
  // A fix without source information is expected to have both flags false.
  const Case cases[] = {
      {std::nullopt, {false, false}},
      {LocationSourceInformation{false, false}, {false, false}},
      {LocationSourceInformation{true, false}, {true, false}},
      {LocationSourceInformation{false, true}, {false, true}},
      {LocationSourceInformation{true, true}, {true, true}},
  };
  setState(true, AuthorizationStatus::authorizedWhenInUse);
  auto manager = makeManager();
  drain();
  for (const auto& c : cases) {
    service_->deliverLocations({LocationFix{1.5, 2.5, 65.0, -1.0, c.source}});
    drain();
    EXPECT_EQ(describe(manager->lastLocationResult()),
              describe(Location{1.5, 2.5, 65.0, -1.0, c.expected}));
  }
}

TEST_F(LocationManagerTest, BatchKeepsItsNewestFixAndAnEmptyBatchChangesNothing) {
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  drain();
  // Of the three fixes in one batch, only the last one (latitude 3, simulated) is kept. The empty
  // batch after it leaves it in place.
  service_->deliverLocations(
      {fixAt(1), fixAt(2), fixAt(3, LocationSourceInformation{true, false})});
  service_->deliverLocations({});
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(Location{3, 2.5, 65.0, -1.0, {true, false}}));
}

TEST_F(LocationManagerTest, AnyFailureReplacesTheFixUntilTheNextOne) {
  using Code = platform::LocationServiceError::Code;
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  drain();
  // Every error code, whatever its kind, is recorded as locationServicesDisabled.
  for (Code code : {Code::locationUnknown, Code::denied, Code::network}) {
    service_->deliverLocations({fixAt(1)});
    drain();
    service_->failWithError({code, "failed"});
    drain();
    EXPECT_EQ(describe(manager->lastLocationResult()),
              describe(LocationError::locationServicesDisabled));
  }
  // The next fix replaces the failure, and its missing source information gives default flags.
  service_->deliverLocations({fixAt(4)});
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()), describe(Location{4, 2.5, 65.0, -1.0, {}}));
}

TEST_F(LocationManagerTest, RequestWhenAuthorizedKeepsAnEarlierFailureUntilTheFirstFix) {
  setState(true, AuthorizationStatus::denied);
  auto manager = makeManager();
  drain();
  // The status is changed without an authorization callback, so only the request sees that the app
  // is now authorized.
  service_->setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  manager->requestLocationIfAuthorized();
  drain();
  EXPECT_TRUE(service_->isUpdating());
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(LocationError::locationPermissionDenied));
  service_->deliverLocations({fixAt(1)});
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()), describe(Location{1, 2.5, 65.0, -1.0, {}}));
}

TEST_F(LocationManagerTest, BackgroundStopsUpdatesAndKeepsTheFixForegroundStartsThemAgain) {
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  manager->requestLocationIfAuthorized();
  service_->deliverLocations({fixAt(1)});
  drain();
  ASSERT_TRUE(service_->isUpdating());
  const std::string fix = describe(manager->lastLocationResult());

  // Posted from another thread. The handler runs on the main queue, so updates are still on until
  // the drain.
  std::thread poster(
      [this] { center_->post(platform::UIApplicationWillResignActiveNotification); });
  poster.join();
  EXPECT_TRUE(service_->isUpdating());  // handled on the main queue
  drain();
  EXPECT_FALSE(service_->isUpdating());
  EXPECT_EQ(service_->stopCount(), 1);
  EXPECT_EQ(describe(manager->lastLocationResult()), fix);

  center_->post(platform::UIApplicationDidBecomeActiveNotification);
  drain();
  EXPECT_TRUE(service_->isUpdating());
  // Two starts: one from the request and one from coming back to the foreground.
  EXPECT_EQ(service_->startCount(), 2);
  EXPECT_EQ(describe(manager->lastLocationResult()), fix);
}

TEST_F(LocationManagerTest, ForegroundWithoutPermissionRecordsWhyNot) {
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  service_->deliverLocations({fixAt(1)});
  drain();
  // Services are switched off without any callback, so only the foreground check can notice it and
  // record why.
  service_->setLocationServicesEnabled(false);
  center_->post(platform::UIApplicationDidBecomeActiveNotification);
  drain();
  EXPECT_FALSE(service_->isUpdating());
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(LocationError::locationServicesDisabled));
}

TEST_F(LocationManagerTest, ReadersSeeWholeValuesWhileOthersWrite) {
  setState(true, AuthorizationStatus::authorizedAlways);
  auto manager = makeManager();
  drain();
  // Every seventh write is followed by a failure, so readers also see errors, which they skip.
  constexpr int kWrites = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  auto read = [&] {
    while (!done.load()) {
      const LocationResult result = manager->lastLocationResult();
      if (!result.has_value())
        continue;
      // Every fix written below has equal numbers and flags that say whether it is odd.
      const Location& l = *result;
      // Each write uses one number for all four fields and sets both flags to that number's
      // parity. A read that mixes two writes breaks one of these equalities.
      const bool odd = static_cast<long>(l.latitude) % 2 == 1;
      if (l.longitude != l.latitude || l.accuracy != l.latitude || l.speed != l.latitude ||
          l.sourceInfo.isSimulatedBySoftware != odd || l.sourceInfo.isProducedByAccessory != odd)
        ++torn;
    }
  };
  std::thread reader1(read), reader2(read);
  for (int i = 0; i < kWrites; ++i) {
    const double n = i;
    const bool odd = i % 2 == 1;
    // Calls the delegate methods directly on this thread, not through the queues, so these writes
    // race with the readers.
    manager->locationManagerDidUpdateLocations(
        *service_, {LocationFix{n, n, n, n, LocationSourceInformation{odd, odd}}});
    if (i % 7 == 0)
      manager->locationManagerDidFailWithError(*service_, {});
  }
  done = true;
  reader1.join();
  reader2.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(LocationManagerTest, HostFedSystemServiceStartsDisabledAndFollowsTheHost) {
  // A local source, separate from the process-wide shared one, so its starting state is always
  // disabled.
  platform::HostLocationSource host;
  auto manager = LocationManager::createForTesting(
      {host.makeLocationService(mainQueuePoster(main_.get_executor())), center_,
       global_.get_executor()});
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(LocationError::locationServicesDisabled));

  host.setLocationServicesEnabled(true);
  host.setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  drain();  // the authorization change starts updates
  host.deliverLocations({fixAt(7, LocationSourceInformation{false, true})});
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(Location{7, 2.5, 65.0, -1.0, {false, true}}));

  // Switching services off is again recorded as locationServicesDisabled, replacing the fix.
  host.setLocationServicesEnabled(false);
  drain();
  EXPECT_EQ(describe(manager->lastLocationResult()),
            describe(LocationError::locationServicesDisabled));
}

TEST_F(LocationManagerTest, SharedCanBeReplacedForTesting) {
  auto manager = makeManager();
  LocationManager::setSharedForTesting(manager);
  EXPECT_EQ(LocationManager::shared(), manager);
  // Cleared afterwards, so later tests don't see the override.
  LocationManager::setSharedForTesting(nullptr);
}

}  // namespace
}  // namespace zentavo::sdk::testing
