/*
 * Tests DeviceSeedManager against a FakeKeychain. One table covers a seed that is read, newly
 * made, replaced, or given up. The keychain hook stands in for another process acting right before
 * the n-th call of a given kind. LevelRecorder collects the log levels written during
 * construction, so each case also checks its warnings and errors. Other tests check that items
 * under the older service are deleted at every construction, that a seed is made once and then
 * only read, and that randomUuidString gives distinct uppercase version-4 UUIDs.
 */
#include "device/device_seed_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::sdk {
namespace {

using platform::KeychainStatus;
using platform::testing::FakeKeychain;

constexpr char kService[] = "com.tandrel.ZentavoSDK";
constexpr char kAccount[] = "device-seed";
// Uppercase hex only, with version digit 4 and variant digit 8, 9, A or B.
constexpr char kUuidPattern[] =
    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

// Notes the level of every message logged while it is installed.
class LevelRecorder final : public core::LogWriter {
 public:
  LevelRecorder() {
    // Installs itself through a shared_ptr with a no-op deleter, so the log does not own it. The
    // destructor removes all writers before the object goes away.
    core::Log::install(std::shared_ptr<LevelRecorder>(this, [](auto*) {}));
  }
  ~LevelRecorder() override { core::Log::removeAll(); }
  void write(const core::LogMessage& message) override {
    // Messages may come from other threads, so every access to levels_ takes the lock.
    std::lock_guard lock(mutex_);
    levels_.push_back(message.level);
  }
  std::vector<core::LogLevel> levels() const {
    std::lock_guard lock(mutex_);
    return levels_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<core::LogLevel> levels_;  // guarded by mutex_
};

// The seed as read, made, replaced or given up, with other processes that share the keychain
// acting between two calls (the keychain's hook stands for them).
TEST(DeviceSeedManagerTest, ReadsMakesReplacesOrGivesUpOnTheSeed) {
  constexpr char kOther[] = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";  // another process's seed
  // The four states a case can end in: the stored seed kept, a new seed made, another process's
  // seed taken, or no seed at all.
  enum Outcome { storedSeed, newSeed, otherSeed, noSeed };
  struct Case {
    std::string name;
    std::optional<std::string> stored;
    std::optional<KeychainStatus> forcedAdd;
    std::optional<KeychainStatus> forcedRead;
    // Another process's action before the n-th call (from 1) of a kind.
    std::optional<std::pair<FakeKeychain::Call, int>> otherActsBefore;
    std::function<void(FakeKeychain&)> otherAction;
    Outcome outcome;
    bool warned;
    std::function<void(FakeKeychain&)> prepare = {};  // more than a stored text
    std::size_t warnings = 1;                         // when warned
    bool notStored = false;  // a new seed could not be stored: an ERROR after the warnings
  };
  const auto otherAdds = [&](FakeKeychain& k) { k.setItem(kService, kAccount, kOther); };
  const auto otherRemoves = [](FakeKeychain& k) { k.removeItem(kService, kAccount); };
  using Call = FakeKeychain::Call;
  // The defaults mean one warning when warned, and no error. A non-empty stored text that is valid
  // UTF-8 is kept as it is, even when it is not a UUID. Empty or broken text is replaced with a
  // warning. A failed read gives no seed and no warning, and leaves the item untouched.
  const Case cases[] = {
      {"present", "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E", {}, {}, {}, {}, storedSeed, false},
      {"present in any form", "not-a-uuid", {}, {}, {}, {}, storedSeed, false},
      {"absent", std::nullopt, {}, {}, {}, {}, newSeed, false},
      {"absent, add refused",
       std::nullopt,
       KeychainStatus::ioFailure,
       {},
       {},
       {},
       noSeed,
       false,
       {},
       1,
       true},
      {"absent, another process adds first",
       std::nullopt,
       {},
       {},
       std::pair{Call::add, 1},
       otherAdds,
       otherSeed,
       false},
      {"empty", "", {}, {}, {}, {}, newSeed, true},
      {"not UTF-8", std::string("\xff\xfe"), {}, {}, {}, {}, newSeed, true},
      {"cut inside a character", std::string("AB\xc3"), {}, {}, {}, {}, newSeed, true},
      {"empty, another process replaces it too",
       "",
       {},
       {},
       std::pair{Call::copyMatching, 2},
       otherAdds,
       otherSeed,
       true},
      {"empty, removed before the update",
       "",
       {},
       {},
       std::pair{Call::update, 1},
       otherRemoves,
       newSeed,
       true},
      {"read fails",
       "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E",
       {},
       KeychainStatus::ioFailure,
       {},
       {},
       noSeed,
       false},
      {"read fails on an empty item", "", {}, KeychainStatus::ioFailure, {}, {}, noSeed, false},
      {"no item in its place (a folder, a FIFO, a link)",
       std::nullopt,
       {},
       {},
       {},
       {},
       newSeed,
       true,
       [](FakeKeychain& k) { k.setDamagedItem(kService, kAccount); }},
      {"no item in its place, another process replaces it first",
       std::nullopt,
       {},
       {},
       std::pair{Call::copyMatching, 2},
       otherAdds,
       otherSeed,
       true,
       [](FakeKeychain& k) { k.setDamagedItem(kService, kAccount); }},
      {"no item in its place, which cannot be deleted",
       std::nullopt,
       {},
       {},
       {},
       {},
       noSeed,
       true,
       [](FakeKeychain& k) {
         // The damaged item cannot be deleted, so no new seed can be stored: this gives one
         // warning and then an ERROR.
         k.setDamagedItem(kService, kAccount);
         k.forceStatus(Call::deleteItems, KeychainStatus::ioFailure);
       },
       1,
       true},
      {"not UTF-8, replaced without the lock",
       std::string("\xff"),
       {},
       {},
       {},
       {},
       newSeed,
       true,
       [](FakeKeychain& k) { k.forceStatus(Call::runExclusively, KeychainStatus::ioFailure); },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keychain = std::make_shared<FakeKeychain>();
    if (c.stored) {
      keychain->setItem(kService, kAccount, *c.stored);
    }
    if (c.forcedAdd) {
      keychain->forceStatus(Call::add, c.forcedAdd);
    }
    if (c.forcedRead) {
      keychain->forceStatus(Call::copyMatching, c.forcedRead);
    }
    if (c.prepare) {
      c.prepare(*keychain);
    }
    std::map<Call, int> calls;
    // Counts calls of each kind and runs the other process's action exactly once, when the chosen
    // call reaches its set number.
    keychain->setHook([&](Call call) {
      if (c.otherActsBefore && c.otherActsBefore->first == call &&
          ++calls[call] == c.otherActsBefore->second) {
        c.otherAction(*keychain);
      }
    });
    // Installed before the manager is built, so messages logged during construction are counted.
    LevelRecorder log;
    const DeviceSeedManager manager(keychain);
    // The hook refers to this iteration's calls map and case, so it is cleared before they go out
    // of scope.
    keychain->setHook(nullptr);

    EXPECT_EQ(manager.sdkIdentifier(), kService);
    EXPECT_EQ(manager.keyIdentifier(), kAccount);
    switch (c.outcome) {
      case storedSeed:
        EXPECT_EQ(manager.deviceSeed(), *c.stored);
        EXPECT_EQ(keychain->item(kService, kAccount), c.stored);
        break;
      case newSeed:
        EXPECT_THAT(manager.deviceSeed(), ::testing::MatchesRegex(kUuidPattern));
        EXPECT_EQ(keychain->item(kService, kAccount), manager.deviceSeed());
        break;
      case otherSeed:
        EXPECT_EQ(manager.deviceSeed(), kOther);
        EXPECT_EQ(keychain->item(kService, kAccount), kOther);
        break;
      case noSeed:
        EXPECT_EQ(manager.deviceSeed(), "");
        EXPECT_EQ(keychain->item(kService, kAccount), c.stored);  // never written over
        break;
    }
    // Expected levels: the warnings come first, then one ERROR when a new seed could not be
    // stored.
    std::vector<core::LogLevel> levels(c.warned ? c.warnings : 0, core::LogLevel::WARNING);
    if (c.notStored)
      levels.push_back(core::LogLevel::ERROR);
    EXPECT_EQ(log.levels(), levels);
  }
}

TEST(DeviceSeedManagerTest, DeletesTheOlderServicesItemsAtEveryConstruction) {
  // The default-constructed manager below reads the keychain of this installed fake platform.
  platform::testing::ScopedFakePlatform fake;
  FakeKeychain& keychain = fake->fakeKeychain();
  for (int round = 0; round < 2; ++round) {
    // The older items are put back in each round, so the second construction must delete them
    // again.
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
  // Reads the seed that the first manager made, rather than making a new one.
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
  // All 64 values are different, so no value was repeated.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace zentavo::sdk
