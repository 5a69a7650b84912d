/*
 * Tests ServiceProvider. The fixture points ZENTAVO_DATA_DIR and the fake application-support
 * directory at a temporary folder, and installs the fixture's location manager as the shared one.
 * The first test checks the host identity read from the bundle, the stored arguments, and the core
 * objects the provider wires in. The second checks that invalid_argument messages for missing
 * arguments reach the caller unchanged.
 */
#include "di/service_provider.hpp"

#include "core/app_state_manager.hpp"
#include "device/device_info_manager.hpp"
#include "tests/location/location_fixture.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <stdexcept>
#include <string>

namespace zentavo::sdk::testing {
namespace {

class ServiceProviderTest : public LocationFixture {
 protected:
  ServiceProviderTest() {
    environment_.set("ZENTAVO_DATA_DIR", dataFolder_.path().string());
    platform_->fakeFileManager().setApplicationSupportDirectory(dataFolder_.path());
    // Makes the provider use this fixture's manager. The destructor clears it again so later tests
    // don't see it.
    LocationManager::setSharedForTesting(location_);
  }
  ~ServiceProviderTest() override { LocationManager::setSharedForTesting(nullptr); }

  platform::testing::TemporaryDirectory dataFolder_;
  platform::testing::ScopedEnvironment environment_;
  platform::testing::ScopedFakePlatform platform_;
  std::shared_ptr<LocationManager> location_ = makeManager();
};

TEST_F(ServiceProviderTest, ReadsTheHostsIdentityAndWiresTheCoreWithTheSDKsObjects) {
  platform::InfoDictionary info;
  info.set("CFBundleIdentifier", std::string("com.example.app"));
  // A version value that is not text is expected to come out as an empty appVersion.
  info.set("CFBundleShortVersionString", platform::InfoDictionary::Value{});  // not a text
  platform_->fakeBundle().setInfoDictionary(info);

  const ServiceProvider provider(
      {"http://127.0.0.1:9", "key", "http://127.0.0.1:9/token", "id", "secret"});
  EXPECT_EQ(provider.packageName(), "com.example.app");
  EXPECT_EQ(provider.appVersion(), "");
  EXPECT_EQ(provider.apiBaseUrl(), "http://127.0.0.1:9");
  EXPECT_EQ(provider.clientSecret(), "secret");

  const auto& core = *provider.baseServiceProvider();
  // The foreground observer must be an AppStateManager, and it is expected to report the
  // foreground at start.
  auto appState = std::dynamic_pointer_cast<AppStateManager>(core.foregroundObserver());
  ASSERT_NE(appState, nullptr);
  EXPECT_TRUE(appState->inForeground());
  EXPECT_NE(std::dynamic_pointer_cast<DeviceInfoManager>(core.deviceInfoProvider()), nullptr);
  EXPECT_NE(core.registerHardwareUseCase(), nullptr);
}

TEST_F(ServiceProviderTest, TheContainersRefusalsReachTheCaller) {
  struct Case {
    InitializeArguments arguments;
    const char* message;
  };
  // BaseUrl is checked before APIKey: when both are empty, only the BaseUrl message is expected.
  for (const auto& c : {Case{{"", "", "", "", ""}, "BaseUrl must be provided"},
                        Case{{"http://127.0.0.1:9", "", "", "", ""}, "APIKey must be provided"}}) {
    try {
      ServiceProvider provider(c.arguments);
      // Reached only when the constructor did not throw.
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zentavo::sdk::testing
