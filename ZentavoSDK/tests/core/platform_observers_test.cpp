/*
 * Checks two platform observers: AppStateManager, which follows the app-activity notifications of
 * a NotificationCenter, and SystemManager, which answers fixed device facts and a location. The
 * notification center posts through a main-queue io_context, so no observer, the manager included,
 * sees a notification until that context runs. The SystemManager tests install the fixture's
 * LocationManager as the shared one and feed it a fix through the fake location service before
 * reading the location.
 */
#include "core/app_state_manager.hpp"
#include "core/system_manager.hpp"
#include "tests/location/location_fixture.hpp"
#include "util/main_queue.hpp"

#include <chrono>
#include <vector>

namespace zentavo::sdk::testing {
namespace {

TEST(AppStateManagerTest, StartsInTheForegroundAndFollowsTheNotificationsInOrder) {
  asio::io_context main;
  platform::NotificationCenter center(mainQueuePoster(main.get_executor()));
  auto manager = std::make_shared<AppStateManager>();
  manager->observe(center);
  EXPECT_TRUE(manager->inForeground());

  std::vector<bool> seen;
  // Each call reads the manager's state at the moment the notification reaches `record`.
  auto record = [&] { seen.push_back(manager->inForeground()); };
  // The manager registered in observe() before `record`, and the expected {false, true, true}
  // shows it has already updated its state when `record` runs for the same notification.
  center.addObserver(platform::UIApplicationWillResignActiveNotification, record);
  center.addObserver(platform::UIApplicationDidBecomeActiveNotification, record);
  center.post(platform::UIApplicationWillResignActiveNotification);
  center.post(platform::UIApplicationDidBecomeActiveNotification);
  center.post(platform::UIApplicationDidBecomeActiveNotification);
  EXPECT_TRUE(manager->inForeground());  // delivered on the main queue only
  main.run();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
}

class SystemManagerTest : public LocationFixture {
 protected:
  // The fixture's manager is the shared one only for this test and is cleared in the destructor,
  // so no later test reaches a manager that is about to be destroyed.
  SystemManagerTest() { LocationManager::setSharedForTesting(location_); }
  ~SystemManagerTest() override { LocationManager::setSharedForTesting(nullptr); }

  static std::int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  std::shared_ptr<LocationManager> location_ = makeManager();
  SystemManager system_;
};

TEST_F(SystemManagerTest, FixedValues) {
  EXPECT_EQ(system_.getAppVersion(), "TO_BE_COMPLETED");
  EXPECT_EQ(system_.getFirstInstallTime(), 0);
  EXPECT_EQ(system_.getLastUpdateTime(), 0);
  EXPECT_EQ(system_.getOS(), core::OSType::IOS);
}

TEST_F(SystemManagerTest, NoFixGivesTheEmptyLocation) {
  EXPECT_EQ(system_.getLocation(), core::BaseLocation::empty());
}

TEST_F(SystemManagerTest, AFixGivesItsValuesStampedWithTheTimeOfTheCall) {
  // Authorization comes first: without it requestLocationIfAuthorized() asks nothing of the
  // service.
  setState(true, AuthorizationStatus::authorizedWhenInUse);
  location_->requestLocationIfAuthorized();
  // Runs the queued request before the fix is delivered.
  drain();
  service_->deliverLocations({LocationFix{1.5, 2.5, 65.0, -1.0, std::nullopt}});
  drain();

  const auto before = nowMillis();
  const auto location = system_.getLocation();
  const auto after = nowMillis();
  EXPECT_EQ(location.latitude(), 1.5);
  EXPECT_EQ(location.longitude(), 2.5);
  EXPECT_EQ(location.accuracy(), 65.0f);
  EXPECT_EQ(location.speed(), -1.0f);
  EXPECT_EQ(location.provider(), "Core Location");
  // The timestamp is taken by getLocation() itself, so it has to fall between the two clock
  // readings; the bound on `after` is widened by 1 millisecond.
  EXPECT_GE(location.timestamp(), before);
  EXPECT_LE(location.timestamp(), after + 1);
}

}  // namespace
}  // namespace zentavo::sdk::testing
