/*
 * Tests KeychainSettingsStore over FakeKeychain: a plain round trip, writes that race another
 * process, values that cannot be read, and keychain failures. The race cases set a hook on the
 * fake that runs before a chosen kind of call and changes the stored item at that moment. The
 * damage cases spoil an item or force a call kind to return a status until that status is reset
 * with nullopt. They then check both what the store reports and the single WARNING captured by a
 * journal installed for just that read. Failures are expected as std::runtime_error whose text
 * names the key but never the value.
 */
#include "data/settings/keychain_settings_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using platform::KeychainStatus;
using platform::testing::FakeKeychain;
using ::testing::HasSubstr;
using ::testing::Not;

// Every item in these tests lies under this service; the fake keys its items by service and key.
constexpr const char* kService = "com.tandrel.shared.settings";

TEST(KeychainSettingsStoreTest, ReadsWritesReplacesAndRemovesTextsUnderTheirKey) {
  auto keychain = std::make_shared<FakeKeychain>();
  KeychainSettingsStore store(keychain, kService);

  EXPECT_EQ(store.getString("accessToken"), std::nullopt);
  store.putString("accessToken", "token-1");
  store.putString("accessToken", "token-2");
  EXPECT_EQ(store.getString("accessToken"), "token-2");
  EXPECT_EQ(keychain->item(kService, "accessToken"), "token-2");
  // A single item after two puts shows that the second put replaced the first rather than adding
  // another.
  EXPECT_EQ(keychain->itemCount(), 1U);

  store.remove("accessToken");
  // An absent key does not raise.
  store.remove("accessToken");  // an absent key is no failure
  EXPECT_EQ(store.getString("accessToken"), std::nullopt);
  EXPECT_EQ(keychain->itemCount(), 0U);
}

// Another process over the same keychain removes or adds the item between two calls of a write:
// the write still stores the value.
TEST(KeychainSettingsStoreTest, AWriteRacingAnotherProcessStillStoresTheValue) {
  struct Case {
    const char* name;
    FakeKeychain::Call before;  // the call that the other process acts before (the first one)
    bool removes;               // removes the item, else adds one
  };
  // In the first case an item exists and the other process removes it just before the store's
  // update. In the second, no item exists and the other process adds one just before the store's
  // add. Either way the store must recover and leave token-2.
  const Case cases[] = {
      {"removed before the update", FakeKeychain::Call::update, true},
      {"added before the add", FakeKeychain::Call::add, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keychain = std::make_shared<FakeKeychain>();
    if (c.removes)
      keychain->setItem(kService, "accessToken", "token-1");
    bool acted = false;
    keychain->setHook([&](FakeKeychain::Call call) {
      // std::exchange lets the hook act only on the first matching call, so the store's retry of
      // the same kind of call runs undisturbed.
      if (call != c.before || std::exchange(acted, true))
        return;
      if (c.removes)
        keychain->removeItem(kService, "accessToken");
      else
        keychain->setItem(kService, "accessToken", "other process's token");
    });
    KeychainSettingsStore store(keychain, kService);
    store.putString("accessToken", "token-2");
    // Cleared before the checks, so the lookups below reach the fake without the hook.
    keychain->setHook(nullptr);
    EXPECT_TRUE(acted);
    EXPECT_EQ(keychain->item(kService, "accessToken"), "token-2");
  }
}

// Notes every message logged while it is installed.
struct InstalledJournal {
  // The destructor removes every writer, so each loop case's journal holds only that case's
  // entries. The journal is installed after the store is built, so only the read below is
  // recorded.
  InstalledJournal() { Log::install(std::make_shared<testing::RecordingWriter<>>("log", journal)); }
  ~InstalledJournal() { Log::removeAll(); }
  std::shared_ptr<testing::LogJournal> journal = std::make_shared<testing::LogJournal>();
};

// A value that cannot be read counts as absent and is removed where it can be, with a WARNING
// that names the key and the keychain's status, never the value.
TEST(KeychainSettingsStoreTest, AValueThatCannotBeReadCountsAsAbsentAndIsRemoved) {
  struct Case {
    const char* name;
    std::function<void(FakeKeychain&)> damage;
    const char* logged;
    // The status a direct read gets once the forced statuses are cleared: itemNotFound shows the
    // item was removed.
    KeychainStatus left;  // what a read finds afterwards
  };
  const Case cases[] = {
      {"no item in its place", [](FakeKeychain& k) { k.setDamagedItem(kService, "accessToken"); },
       "The stored value of \"accessToken\" cannot be read (damagedItem); it counts as absent and "
       "was removed",
       KeychainStatus::itemNotFound},
      {"the read fails",
       [](FakeKeychain& k) {
         k.setItem(kService, "accessToken", "secret-token");
         // The item holds a readable value, but the read is made to fail. The exact expected
         // message names only the status, so the value never reaches the log.
         k.forceStatus(FakeKeychain::Call::copyMatching, KeychainStatus::ioFailure);
       },
       "The stored value of \"accessToken\" cannot be read (ioFailure); it counts as absent and "
       "was removed",
       KeychainStatus::itemNotFound},
      {"the removal fails too",
       [](FakeKeychain& k) {
         k.setDamagedItem(kService, "accessToken");
         // The removal is forced to fail too, so the damaged item stays and the message ends with
         // the removal's status.
         k.forceStatus(FakeKeychain::Call::deleteItems, KeychainStatus::ioFailure);
       },
       "The stored value of \"accessToken\" cannot be read (damagedItem); it counts as absent and "
       "could not be removed: ioFailure",
       KeychainStatus::damagedItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keychain = std::make_shared<FakeKeychain>();
    c.damage(*keychain);
    KeychainSettingsStore store(keychain, kService);
    InstalledJournal log;
    EXPECT_EQ(store.getString("accessToken"), std::nullopt);
    const auto entries = log.journal->entries();
    // Exactly one entry: the failed read logs one WARNING and nothing else.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.front().message.level, LogLevel::WARNING);
    EXPECT_EQ(entries.front().message.text, c.logged);
    // Forced statuses are cleared first, so the direct read below reports what is really stored.
    keychain->forceStatus(FakeKeychain::Call::copyMatching, std::nullopt);
    keychain->forceStatus(FakeKeychain::Call::deleteItems, std::nullopt);
    std::string data;
    EXPECT_EQ(keychain->copyMatching(kService, "accessToken", data), c.left);
  }
}

// Each case forces one call kind to ioFailure with an item already stored, and expects the
// operation to raise. The text must name the key and must not contain the value being written or
// removed.
TEST(KeychainSettingsStoreTest, KeychainFailuresAreRaisedWithoutTheValue) {
  struct Case {
    FakeKeychain::Call call;
    std::function<void(KeychainSettingsStore&)> operation;
  };
  const std::vector<Case> cases = {
      {FakeKeychain::Call::add, [](auto& s) { s.putString("accessToken", "secret-token"); }},
      {FakeKeychain::Call::update, [](auto& s) { s.putString("accessToken", "secret-token"); }},
      {FakeKeychain::Call::deleteItems, [](auto& s) { s.remove("accessToken"); }},
  };
  for (const auto& c : cases) {
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->setItem(kService, "accessToken", "secret-token");
    keychain->forceStatus(c.call, KeychainStatus::ioFailure);
    KeychainSettingsStore store(keychain, kService);
    try {
      c.operation(store);
      // Reached only if the operation returned normally; ADD_FAILURE records the failure and the
      // loop goes on to the next case.
      ADD_FAILURE() << "nothing raised for call " << static_cast<int>(c.call);
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("accessToken"));
      EXPECT_THAT(e.what(), Not(HasSubstr("secret-token")));
    }
  }
}

}  // namespace
}  // namespace zentavo::core
