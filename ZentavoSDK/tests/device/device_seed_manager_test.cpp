#include "zentavo/ZentavoSDK/device/device_seed_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"

namespace zentavo::sdk {
namespace {

using platform::KeychainStatus;
using platform::testing::FakeKeychain;

constexpr char kService[] = "com.tandrel.ZentavoSDK";
constexpr char kAccount[] = "device-seed";
constexpr char kUuidPattern[] =
    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

TEST(DeviceSeedManagerTest, ReadsMakesOrGivesUpOnTheSeed) {
  struct Case {
    std::string name;
    std::optional<std::string> stored;
    std::optional<KeychainStatus> forcedAdd;
    enum { storedSeed, newSeed, noSeed } outcome;
  };
  const Case cases[] = {
      {"present", "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E", std::nullopt, Case::storedSeed},
      {"present in any form", "not-a-uuid", std::nullopt, Case::storedSeed},
      {"absent", std::nullopt, std::nullopt, Case::newSeed},
      {"absent, add refused", std::nullopt, KeychainStatus::ioFailure, Case::noSeed},
      {"not UTF-8, add finds the item", std::string("\xff\xfe"), std::nullopt, Case::noSeed},
  };
  for (const auto& c : cases) {
    auto keychain = std::make_shared<FakeKeychain>();
    if (c.stored) {
      keychain->setItem(kService, kAccount, *c.stored);
    }
    if (c.forcedAdd) {
      keychain->forceStatus(FakeKeychain::Call::add, c.forcedAdd);
    }
    const DeviceSeedManager manager(keychain);

    EXPECT_EQ(manager.sdkIdentifier(), kService);
    EXPECT_EQ(manager.keyIdentifier(), kAccount);
    switch (c.outcome) {
      case Case::storedSeed:
        EXPECT_EQ(manager.deviceSeed(), *c.stored) << c.name;
        EXPECT_EQ(keychain->item(kService, kAccount), c.stored) << c.name;
        break;
      case Case::newSeed:
        EXPECT_THAT(manager.deviceSeed(), ::testing::MatchesRegex(kUuidPattern)) << c.name;
        EXPECT_EQ(keychain->item(kService, kAccount), manager.deviceSeed()) << c.name;
        break;
      case Case::noSeed:
        EXPECT_EQ(manager.deviceSeed(), "") << c.name;
        EXPECT_EQ(keychain->item(kService, kAccount), c.stored) << c.name;
        break;
    }
  }
}

TEST(DeviceSeedManagerTest, DeletesTheOlderServicesItemsAtEveryConstruction) {
  platform::testing::ScopedFakePlatform fake;
  FakeKeychain& keychain = fake->fakeKeychain();
  for (int round = 0; round < 2; ++round) {
    keychain.setItem("dev.tandrel.zentavo.sdk.iOSApp", "device-seed", "old");
    keychain.setItem("dev.tandrel.zentavo.sdk.iOSApp", "any other account", "old");
    keychain.setItem("unrelated", "device-seed", "kept");
    const DeviceSeedManager manager;
    EXPECT_EQ(keychain.item("dev.tandrel.zentavo.sdk.iOSApp", "device-seed"), std::nullopt);
    EXPECT_EQ(keychain.item("dev.tandrel.zentavo.sdk.iOSApp", "any other account"), std::nullopt);
    EXPECT_EQ(keychain.item("unrelated", "device-seed"), "kept");
    EXPECT_EQ(keychain.itemCount(), 2u);  // the seed item and the unrelated one
  }
}

TEST(DeviceSeedManagerTest, TheSeedIsMadeOnceAndThenOnlyRead) {
  auto keychain = std::make_shared<FakeKeychain>();
  const DeviceSeedManager first(keychain);
  const DeviceSeedManager second(keychain);
  EXPECT_FALSE(first.deviceSeed().empty());
  EXPECT_EQ(second.deviceSeed(), first.deviceSeed());
}

TEST(RandomUuidString, IsAnUpperCaseVersion4UuidAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const auto uuid = randomUuidString();
    ASSERT_TRUE(uuid.has_value());
    EXPECT_THAT(*uuid, ::testing::MatchesRegex(kUuidPattern));
    seen.insert(*uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace zentavo::sdk
