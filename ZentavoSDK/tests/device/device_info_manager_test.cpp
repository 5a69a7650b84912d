/*
 * Tests that DeviceInfoManager gathers device and application facts from a FakePlatform and from
 * the Sources it is given. The fixture fills every platform source with known values. make()
 * builds a manager whose system manager and location-request hook both write to the shared events_
 * list, so the order of their calls can be checked. One test checks the full Device, one checks
 * the fallbacks when the platform gives nothing, and one shows that a second construction collects
 * the device again but keeps the application's first-install time.
 */
#include "device/device_info_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zentavo/platform/testing/fake_platform.hpp"

namespace zentavo::sdk {
namespace {

using platform::testing::FakeBundle;
using platform::testing::FakePlatform;

// The fixed time that AppInfo's clock returns, so the expected first-install and last-update times
// both equal it.
constexpr std::int64_t kManagerNow = 1'700'000'123'456;
// Stored in the keychain under the SDK's service and account, and expected back unchanged as the
// device seed.
constexpr char kSeed[] = "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E";

// A system manager that answers a fixed location and notes each call in the shared event list.
class RecordingSystemManager final : public core::SystemObserver {
 public:
  RecordingSystemManager(std::vector<std::string>& events, core::BaseLocation location)
      : events_(events), location_(std::move(location)) {}

  // These getters return fixed values and record nothing, so events_ only ever shows location
  // reads.
  std::string getAppVersion() override { return "TO_BE_COMPLETED"; }
  core::BaseLocation getLocation() override {
    events_.push_back("getLocation");
    return location_;
  }
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  core::OSType getOS() override { return core::OSType::IOS; }

 private:
  // Refers to the fixture's vector, so this object must not outlive the fixture.
  std::vector<std::string>& events_;
  core::BaseLocation location_;
};

class DeviceInfoManagerTest : public ::testing::Test {
 protected:
  DeviceInfoManagerTest() {
    // The identity "com.acme.shop" and "2.0" reappears as the expected ApplicationInfo in the
    // first test.
    fake_.fakeBundle().setInfoDictionary(
        FakeBundle::withIdentity("com.acme.shop", "2.0", "200")->infoDictionary());
    fake_.setNetworkPath(platform::NetworkPath::fromInterfaces(
        {{"wlan0", platform::InterfaceType::wifi, true, true}}));
    fake_.fakeKeychain().setItem("com.tandrel.ZentavoSDK", "device-seed", kSeed);
    fake_.fakeDeviceIdentity().setSystemName("Linux");
    fake_.fakeDeviceIdentity().setSystemVersion("6.1.0");
    fake_.fakeDeviceIdentity().setIdentifierForVendor("6F9619FF-8B86-4011-B42D-00C04FC964FF");
    // A level of 0.5 becomes a battery percent of 50 in the expected Device.
    fake_.fakeBattery().setLevel(0.5f);
    fake_.fakeCaptureDevices().setDeviceCount(3);
    // 17'179'869'184 bytes (16 GiB) is expected back as the text "17179869184".
    fake_.fakeProcessInfo().setPhysicalMemory(17'179'869'184);
    fake_.fakeProcessInfo().setOperatingSystemVersionString("Linux 6.1.0-18-amd64 #1 SMP");
    fake_.fakeProcessInfo().setProcessorCount(12);
    fake_.fakeSystemInfo().setMachine("aarch64");
    fake_.fakeSystemInfo().setArchitectureName("arm64");
    fake_.fakeLocale().set("US", "en");
  }

  DeviceInfoManager make() {
    DeviceInfoManager::Sources sources;
    // location_ is copied into the recording manager here, so a test that changes location_ must
    // do it before calling make().
    sources.systemManager = std::make_shared<RecordingSystemManager>(events_, location_);
    // Records "requestLocation", which the first test expects before "getLocation": the manager
    // asks for a fix before it reads one.
    sources.requestLocationIfAuthorized = [this] { events_.push_back("requestLocation"); };
    // The manager keeps only a pointer, so appInfo_ must outlive every manager that make()
    // returns.
    sources.appInfo = &appInfo_;
    return DeviceInfoManager(std::move(sources), fake_);
  }

  FakePlatform fake_;
  std::vector<std::string> events_;
  core::BaseLocation location_{1.5, 2.5, 65.0f, kManagerNow, -1.0f, "Core Location"};
  // Its clock always returns kManagerNow, so first install and last update both come out as that
  // value.
  AppInfo appInfo_{fake_.mainBundle(), fake_.standardUserDefaults(), [] { return kManagerNow; }};
};

TEST_F(DeviceInfoManagerTest, CollectsTheNineteenFacts) {
  DeviceInfoManager manager = make();
  // The locale "US-en" is the region and the language joined by a dash. The brand is "Apple" even
  // though the system name is "Linux".
  const core::Device expected(
      std::string(""), kSeed, {}, "WiFi", location_, core::OS("Linux", "6.1.0", {}), 50, 3,
      "6F9619FF-8B86-4011-B42D-00C04FC964FF", "", std::string("17179869184"),
      std::string("Linux 6.1.0-18-amd64 #1 SMP"), 12, "arm64", "US", "en", "US-en", "Apple",
      "aarch64");
  // On failure, the device's toString() is printed to show which field differs.
  EXPECT_EQ(manager.device(), expected) << manager.device().toString();
  EXPECT_EQ(manager.fetchDeviceData(), expected);
  EXPECT_FALSE(manager.device().isEmpty());
  EXPECT_EQ(manager.applicationInfo(),
            core::ApplicationInfo("com.acme.shop", "2.0", kManagerNow, kManagerNow));
  EXPECT_EQ(manager.fetchApplicationData(), manager.applicationInfo());

  // Each hook is called exactly once, and the request comes before the read.
  EXPECT_THAT(events_, ::testing::ElementsAre("requestLocation", "getLocation"));
  // Reading the battery level turns on battery monitoring, and it stays on.
  EXPECT_TRUE(fake_.battery()->isMonitoringEnabled());
}

TEST_F(DeviceInfoManagerTest, FallsBackWhereThePlatformGivesNothing) {
  // A missing vendor identifier is expected to show up as "Unavailable" in mdmID.
  fake_.fakeDeviceIdentity().setIdentifierForVendor(std::nullopt);
  // A level of -1 becomes -100 through the percent conversion.
  fake_.fakeBattery().setLevel(-1.0f);
  fake_.fakeSystemInfo().setArchitectureName(std::nullopt);
  fake_.fakeLocale().set(std::nullopt, "en");
  // With both the keychain read and the add failing, no seed can be found or made, so the seed is
  // empty.
  fake_.fakeKeychain().forceStatus(platform::testing::FakeKeychain::Call::copyMatching,
                                   platform::KeychainStatus::ioFailure);
  fake_.fakeKeychain().forceStatus(platform::testing::FakeKeychain::Call::add,
                                   platform::KeychainStatus::ioFailure);
  // An empty NetworkPath is expected to give "NoConnection".
  fake_.setNetworkPath(platform::NetworkPath{});
  location_ = core::BaseLocation::empty();

  const core::Device device = make().device();
  EXPECT_EQ(device.mdmID(), "Unavailable");
  EXPECT_EQ(device.batteryLevel(), -100);
  EXPECT_EQ(device.cpuType(), "");
  EXPECT_EQ(device.country(), "");
  // The region is missing, but the dash is still kept before the language.
  EXPECT_EQ(device.locale(), "-en");
  EXPECT_EQ(device.deviceSeed(), "");
  EXPECT_EQ(device.connectionType(), "NoConnection");
  EXPECT_EQ(device.location(), core::BaseLocation::empty());
  EXPECT_EQ(device.applicationBundle(), std::optional<std::string>(""));
  EXPECT_TRUE(device.advertisingId().empty());
  EXPECT_EQ(device.telephonyCarrier(), "");
  EXPECT_EQ(device.brand(), "Apple");
}

TEST_F(DeviceInfoManagerTest, EachConstructionCollectsTheDeviceAgainButNotTheApplication) {
  const DeviceInfoManager first = make();
  fake_.fakeLocale().set("FR", "fr");
  // This value is placed only after the first construction. The second manager still reports
  // kManagerNow, so it does not pick it up.
  fake_.fakeUserDefaults().place("FirstInstallKey", std::int64_t{1});
  DeviceInfoManager second = make();
  EXPECT_EQ(second.device().locale(), "FR-fr");
  EXPECT_EQ(second.applicationInfo().firstInstall(), kManagerNow);
  // Each construction opens one path monitor, so two constructions give two.
  EXPECT_EQ(fake_.pathMonitors().size(), 2u);
}

}  // namespace
}  // namespace zentavo::sdk
