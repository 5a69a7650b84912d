/*
 * Tests how a HostLocationSource reaches the LocationServices it makes when a test sets its switch
 * and authorization or feeds it fixes and errors. Callbacks reach a service's delegate only when
 * ManualMainQueue::runPending runs the posted tasks. RecordingDelegate turns each callback into a
 * short text, so a test can compare a whole sequence at once. The fixture makes every service from
 * one source and one queue. The cases cover the starting state, fan-out to every service, delivery
 * only to updating services, replay of the newest fix on start, denial, and callbacks dropped when
 * their target is gone.
 */
#include "zentavo/platform/host_location_source.hpp"
#include "zentavo/platform/location_service.hpp"
#include "zentavo/platform/testing/manual_main_queue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zentavo::platform {
namespace {

// Writes down every callback as a short text.
class RecordingDelegate : public LocationServiceDelegate {
 public:
  // Reads locations.back(), which is only valid on a non-empty batch; the empty-batch case below
  // expects the source never to deliver one.
  void locationManagerDidUpdateLocations(LocationService&,
                                         const std::vector<LocationFix>& locations) override {
    calls.push_back("fixes:" + std::to_string(locations.size()));
    latitudes.push_back(locations.back().latitude);
  }
  void locationManagerDidFailWithError(LocationService&,
                                       const LocationServiceError& error) override {
    // Only the denied code is told apart, so a network error or a default-made error both record
    // "error".
    calls.push_back(error.code == LocationServiceError::Code::denied ? "error:denied" : "error");
  }
  void locationManagerDidChangeAuthorization(LocationService& service) override {
    // Reads the switch when the task runs on the main queue, not when the change was made, so a
    // later change in the same batch shows here.
    calls.push_back(std::string("authorization:") +
                    (service.locationServicesEnabled() ? "on" : "off"));
  }
  std::vector<std::string> calls;
  std::vector<double> latitudes;  // of the newest fix of each batch
};

class HostLocationSourceTest : public ::testing::Test {
 protected:
  // Every service made here shares source_ and the queue's poster, so one change on the source
  // posts one task per service.
  std::shared_ptr<LocationService> makeService(const std::shared_ptr<RecordingDelegate>& delegate) {
    auto service = source_.makeLocationService(main_.poster());
    service->setDelegate(delegate);
    return service;
  }

  // Two changes in a row, each posting one authorization callback per service: after runPending
  // each delegate holds two "authorization:on".
  void authorize() {
    source_.setLocationServicesEnabled(true);
    source_.setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  }

  testing::ManualMainQueue main_;
  HostLocationSource source_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// A new source posts nothing on creation, and runPending confirms that no callback was queued.
TEST_F(HostLocationSourceTest, StartsSwitchedOffAndNotDetermined) {
  auto service = makeService(delegate_);
  EXPECT_FALSE(service->locationServicesEnabled());
  EXPECT_EQ(service->authorizationStatus(), AuthorizationStatus::notDetermined);
  main_.runPending();
  EXPECT_TRUE(delegate_->calls.empty());

  // The system service is made on the same queue and is also switched off on this host.
  auto system = makeSystemLocationService(main_.poster());
  EXPECT_FALSE(system->locationServicesEnabled());
}

TEST_F(HostLocationSourceTest, ChangesReachEveryDelegateOnTheMainQueueOnly) {
  auto service = makeService(delegate_);
  auto other = std::make_shared<RecordingDelegate>();
  auto otherService = makeService(other);

  authorize();
  // Setting the same status again posts nothing, which is why each delegate expects two entries
  // rather than three.
  source_.setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);  // no change
  // Nothing has run yet: changes become callbacks only when the main queue runs.
  EXPECT_TRUE(delegate_->calls.empty());
  main_.runPending();
  const std::vector<std::string> expected{"authorization:on", "authorization:on"};
  EXPECT_EQ(delegate_->calls, expected);
  EXPECT_EQ(other->calls, expected);
}

TEST_F(HostLocationSourceTest, FixesReachUpdatingServicesWhileAuthorized) {
  auto updating = makeService(delegate_);
  auto idle = std::make_shared<RecordingDelegate>();
  auto idleService = makeService(idle);
  // Dropped: the source is switched off and no service is updating yet.
  source_.deliverLocations({LocationFix{}});  // switched off: dropped
  authorize();
  updating->startUpdatingLocation();
  main_.runPending();
  // Clears the authorization callbacks from authorize() so that only the deliveries below are
  // compared.
  delegate_->calls.clear();
  idle->calls.clear();

  source_.deliverLocations({LocationFix{}, LocationFix{}});
  source_.deliverLocations({});  // an empty batch is ignored
  source_.deliverError(LocationServiceError{LocationServiceError::Code::network, "offline"});
  updating->stopUpdatingLocation();
  source_.deliverLocations({LocationFix{}});
  main_.runPending();
  // The two-fix batch gives "fixes:2", the empty batch gives nothing, and the network error gives
  // "error"; the fix fed after stopUpdatingLocation reaches nobody, and idle never started.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"fixes:2", "error"}));
  EXPECT_TRUE(idle->calls.empty());
}

TEST_F(HostLocationSourceTest, TheNewestFixFedReachesAServiceWhenItStartsUntilAFailureIsFed) {
  // Only the latitude varies between fixes, so the latitudes a delegate records show which fix
  // arrived.
  const auto fixAt = [](double latitude) { return LocationFix{latitude, 2, 10, 0, std::nullopt}; };
  source_.deliverLocations({fixAt(1)});  // switched off: not kept either
  authorize();
  // Kept even with no service to hear it; of the batch 2 and 3, the newest, 3, is kept.
  source_.deliverLocations({fixAt(2), fixAt(3)});  // no service yet
  auto service = makeService(delegate_);
  main_.runPending();
  delegate_->calls.clear();

  // The first start replays the kept fix as a one-fix batch (latitude 3); the second start posts
  // nothing, so the delegate records one "fixes:1".
  service->startUpdatingLocation();
  service->startUpdatingLocation();  // already updating: nothing again
  main_.runPending();
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"fixes:1"});
  EXPECT_EQ(delegate_->latitudes, std::vector<double>{3});

  // Stopped, the service hears nothing, but its next start gives the newest fix.
  service->stopUpdatingLocation();
  // Replaces the kept fix with 4 while the service is stopped, and the restart below replays 4.
  source_.deliverLocations({fixAt(4)});
  service->startUpdatingLocation();
  main_.runPending();
  EXPECT_EQ(delegate_->latitudes, (std::vector<double>{3, 4}));

  // A failure leaves no fix to give.
  source_.deliverError(LocationServiceError{});
  service->stopUpdatingLocation();
  service->startUpdatingLocation();
  main_.runPending();
  // The error reaches the still-updating service as "error" and clears the kept fix, so the stop
  // and restart that follow add nothing.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"fixes:1", "fixes:1", "error"}));
}

TEST_F(HostLocationSourceTest, StartingWithoutPermissionOrSwitchingOffFailsAsDenied) {
  struct Case {
    bool enabled;
    AuthorizationStatus status;
    bool fails;
  };
  // Starting fails as denied when the switch is off or the status is denied or restricted;
  // notDetermined and authorized start quietly.
  const Case cases[] = {
      {false, AuthorizationStatus::authorizedAlways, true},
      {true, AuthorizationStatus::denied, true},
      {true, AuthorizationStatus::restricted, true},
      {true, AuthorizationStatus::notDetermined, false},
      {true, AuthorizationStatus::authorizedAlways, false},
  };
  for (const auto& c : cases) {
    // A fresh source for each case, so no switch, status or fix carries over from the previous
    // case; only the queue is shared.
    HostLocationSource source;
    source.setLocationServicesEnabled(c.enabled);
    source.setAuthorizationStatus(c.status);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = source.makeLocationService(main_.poster());
    service->setDelegate(delegate);
    service->startUpdatingLocation();
    main_.runPending();
    EXPECT_EQ(delegate->calls,
              c.fails ? std::vector<std::string>{"error:denied"} : std::vector<std::string>{})
        << "enabled=" << c.enabled << " status=" << static_cast<int>(c.status);
  }

  auto service = makeService(delegate_);
  authorize();
  service->startUpdatingLocation();
  main_.runPending();
  delegate_->calls.clear();
  // Switching off while updating posts the denied error first and then the authorization change,
  // in that order.
  source_.setLocationServicesEnabled(false);
  main_.runPending();
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"error:denied", "authorization:off"}));
}

TEST_F(HostLocationSourceTest, CallbacksForAGoneDelegateOrServiceAreDropped) {
  auto service = makeService(delegate_);
  authorize();
  delegate_.reset();
  auto other = std::make_shared<RecordingDelegate>();
  auto gone = makeService(other);
  source_.setLocationServicesEnabled(false);
  gone.reset();
  // Three tasks come from the first service (enable, status, disable) and one from the gone
  // service (disable only, as it was made after authorize). They all run, but none reaches a
  // delegate: the first service's delegate and the second service are gone.
  EXPECT_EQ(main_.runPending(), 4u);  // three for the first service, one for the gone one
  EXPECT_TRUE(other->calls.empty());
}

}  // namespace
}  // namespace zentavo::platform
