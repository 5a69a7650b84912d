#include "data/settings/keychain_settings_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "zentavo/platform/testing/fake_keychain.hpp"

namespace zentavo::core {
namespace {

using platform::KeychainStatus;
using platform::testing::FakeKeychain;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kService = "com.tandrel.shared.settings";

TEST(KeychainSettingsStoreTest, ReadsWritesReplacesAndRemovesTextsUnderTheirKey) {
  auto keychain = std::make_shared<FakeKeychain>();
  KeychainSettingsStore store(keychain, kService);

  EXPECT_EQ(store.getString("accessToken"), std::nullopt);
  store.putString("accessToken", "token-1");
  store.putString("accessToken", "token-2");
  EXPECT_EQ(store.getString("accessToken"), "token-2");
  EXPECT_EQ(keychain->item(kService, "accessToken"), "token-2");
  EXPECT_EQ(keychain->itemCount(), 1U);

  store.remove("accessToken");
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
      if (call != c.before || std::exchange(acted, true))
        return;
      if (c.removes)
        keychain->removeItem(kService, "accessToken");
      else
        keychain->setItem(kService, "accessToken", "other process's token");
    });
    KeychainSettingsStore store(keychain, kService);
    store.putString("accessToken", "token-2");
    keychain->setHook(nullptr);
    EXPECT_TRUE(acted);
    EXPECT_EQ(keychain->item(kService, "accessToken"), "token-2");
  }
}

TEST(KeychainSettingsStoreTest, KeychainFailuresAreRaisedWithoutTheValue) {
  struct Case {
    FakeKeychain::Call call;
    std::function<void(KeychainSettingsStore&)> operation;
  };
  const std::vector<Case> cases = {
      {FakeKeychain::Call::copyMatching, [](auto& s) { (void)s.getString("accessToken"); }},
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
      ADD_FAILURE() << "nothing raised for call " << static_cast<int>(c.call);
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("accessToken"));
      EXPECT_THAT(e.what(), Not(HasSubstr("secret-token")));
    }
  }
}

}  // namespace
}  // namespace zentavo::core
