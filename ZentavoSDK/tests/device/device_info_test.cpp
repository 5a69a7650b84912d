/*
 * Tests the mapping from network paths to connection types, locale text, battery percent, and
 * DeviceInfo's probes of a FakePlatform. The kPathCases table drives both the pure
 * connectionTypeOf check and the probe check. The probe check expects each connectionType() call
 * to start a fresh monitor, take one report and cancel it. Other tests cover a monitor that never
 * reports, missing locale parts, and how a battery level is turned into a percent.
 */
#include "device/device_info.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "zentavo/platform/testing/fake_platform.hpp"

namespace zentavo::sdk {
namespace {

using platform::InterfaceType;
using platform::NetworkInterface;
using platform::NetworkPath;
using platform::PathStatus;
using platform::testing::FakePlatform;

// Builds a path whose interfaces are all named "if", with both flags set, so only the status and
// the types differ between cases.
NetworkPath path(PathStatus status, std::vector<InterfaceType> types) {
  NetworkPath result;
  result.status = status;
  for (const auto type : types) {
    result.interfaces.push_back(NetworkInterface{"if", type, true, true});
  }
  return result;
}

struct PathCase {
  NetworkPath path;
  std::string text;
};

// When the status is unsatisfied, the result is always "NoConnection". When it is satisfied, an
// "other" interface gives "VirtualOrUnknown" even beside wifi, cellular wins over ethernet, wifi
// wins over ethernet, and ethernet wins over loopback.
const PathCase kPathCases[] = {
    {path(PathStatus::satisfied, {InterfaceType::wifi, InterfaceType::other}), "VirtualOrUnknown"},
    {path(PathStatus::unsatisfied, {InterfaceType::wifi}), "NoConnection"},
    {path(PathStatus::unsatisfied, {}), "NoConnection"},
    {path(PathStatus::satisfied, {InterfaceType::cellular}), "Cellular"},
    {path(PathStatus::satisfied, {InterfaceType::wiredEthernet, InterfaceType::wifi}), "WiFi"},
    {path(PathStatus::satisfied, {InterfaceType::loopback, InterfaceType::wiredEthernet}),
     "Ethernet"},
    {path(PathStatus::satisfied, {InterfaceType::cellular, InterfaceType::wiredEthernet}),
     "Cellular"},
    {path(PathStatus::satisfied, {InterfaceType::loopback}), "Loopback"},
    {path(PathStatus::satisfied, {}), "VirtualOrUnknown"},
};

TEST(ConnectionTypeTest, ThePathGivesTheType) {
  for (const auto& c : kPathCases) {
    EXPECT_EQ(toString(connectionTypeOf(c.path)), c.text);
  }
}

TEST(ConnectionTypeTest, TheProbeTakesTheFirstReportOfANewMonitorAndCancelsIt) {
  for (const auto& c : kPathCases) {
    FakePlatform fake;
    fake.setNetworkPath(c.path);
    // A fresh fake for each case, so monitor records from earlier cases don't add to the count.
    const DeviceInfo info(fake);
    EXPECT_EQ(toString(info.connectionType()), c.text);
    EXPECT_EQ(toString(info.connectionType()), c.text);

    const auto monitors = fake.pathMonitors();
    ASSERT_EQ(monitors.size(), 2u);  // a new monitor for each probe
    for (const auto& record : monitors) {
      EXPECT_TRUE(record->started);
      EXPECT_TRUE(record->cancelled);
      // Each monitor delivers exactly one report before it is cancelled.
      EXPECT_EQ(record->reports.load(), 1);
    }
  }
}

// A platform whose path monitors never report.
class SilentPathPlatform : public FakePlatform {
 public:
  // Ignores the handler, start and cancel, so no report ever arrives.
  std::unique_ptr<platform::PathMonitor> makePathMonitor() override {
    class Silent final : public platform::PathMonitor {
     public:
      void setUpdateHandler(UpdateHandler) override {}
      void start(std::shared_ptr<platform::TaskQueue>) override {}
      void cancel() override {}
    };
    return std::make_unique<Silent>();
  }
};

TEST(ConnectionTypeTest, WithoutAReportWithinTheBoundTheTypeIsVirtualOrUnknown) {
  SilentPathPlatform fake;
  // Bounds the wait for a report to 1 ms. When nothing arrives in that time, the probe falls back
  // to virtualOrUnknown.
  const DeviceInfo info(fake, std::chrono::milliseconds(1));
  EXPECT_EQ(info.connectionType(), ConnectionType::virtualOrUnknown);
}

TEST(DeviceInfoTest, RegionAndLanguageFollowTheLocale) {
  struct Case {
    std::optional<std::string> region;
    std::optional<std::string> language;
    std::string country;
    std::string languageText;
    std::string locale;
  };
  // A missing region or language becomes empty text, and localeText always keeps the dash: both
  // missing gives "-".
  const Case cases[] = {
      {"US", "en", "US", "en", "US-en"},
      {std::nullopt, "en", "", "en", "-en"},
      {"DE", std::nullopt, "DE", "", "DE-"},
      {std::nullopt, std::nullopt, "", "", "-"},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    fake.fakeLocale().set(c.region, c.language);
    const DeviceInfo info(fake);
    EXPECT_EQ(info.regionCode(), c.country);
    EXPECT_EQ(info.languageCode(), c.languageText);
    EXPECT_EQ(localeText(info.regionCode(), info.languageCode()), c.locale);
  }
}

TEST(DeviceInfoTest, TheBatteryProbeSwitchesMonitoringOn) {
  FakePlatform fake;
  fake.fakeBattery().setLevel(0.5f);
  // Before any probe, the fake reports -1 because monitoring is off. The set level only becomes
  // readable once DeviceInfo turns monitoring on.
  ASSERT_EQ(fake.battery()->level(), -1.0f);
  EXPECT_EQ(DeviceInfo(fake).batteryLevel(), 0.5f);
  EXPECT_TRUE(fake.battery()->isMonitoringEnabled());
}

TEST(BatteryPercent, MultipliesBy100AndTruncates) {
  // The float 0.53f is slightly below 0.53, so times 100 it is just under 53 and truncates to 52.
  // NaN is expected to give -100, the same as an unknown level.
  const std::pair<float, std::int32_t> cases[] = {
      {0.5f, 50},  {-1.0f, -100}, {1.0f, 100}, {0.0f, 0},
      {0.53f, 52}, {0.999f, 99},  {0.07f, 7},  {std::numeric_limits<float>::quiet_NaN(), -100},
  };
  for (const auto& [level, percent] : cases) {
    EXPECT_EQ(batteryPercent(level), percent) << level;
  }
}

}  // namespace
}  // namespace zentavo::sdk
