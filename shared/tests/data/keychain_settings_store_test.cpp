#include "zentavo/shared/data/settings/keychain_settings_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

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
