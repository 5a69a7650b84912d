#include "data/settings/bound_token_settings_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/settings/stoppable_settings_store.hpp"
#include "tests/data/data_fakes.hpp"

namespace zentavo::core {
namespace {

using testing::MapSettingsStore;
using Stored = std::shared_ptr<MapSettingsStore>;

const std::string kToken(BoundTokenSettingsStore::kTokenKey);
const std::string kBinding(BoundTokenSettingsStore::kBindingKey);

// Two back ends that differ in one part of their configuration each.
std::shared_ptr<BoundTokenSettingsStore> storeOf(std::shared_ptr<client::SettingsStore> inner,
                                                 const char* clientId,
                                                 const char* tokenUrl = "http://a/oauth/token") {
  return std::make_shared<BoundTokenSettingsStore>(
      std::move(inner), BoundTokenSettingsStore::configurationOf("http://a", tokenUrl, clientId));
}

// What configuration A reads from what was left in the store, and whether the token stays.
TEST(BoundTokenSettingsStoreTest, ATokenIsReadOnlyByTheConfigurationThatStoredIt) {
  struct Case {
    const char* name;
    std::function<void(const Stored& map)> leave;
    std::optional<std::string> read;
    bool kept;
  };
  auto putBy = [](const Stored& map, const char* clientId, const char* tokenUrl,
                  const char* token) {
    storeOf(map, clientId, tokenUrl)->putString(kToken, token);
  };
  const Case cases[] = {
      {"stored by A", [&](const Stored& m) { putBy(m, "client-A", "http://a/oauth/token", "t"); },
       "t", true},
      {"stored for another client id",
       [&](const Stored& m) { putBy(m, "client-B", "http://a/oauth/token", "t"); }, std::nullopt,
       false},
      {"stored for another token endpoint",
       [&](const Stored& m) { putBy(m, "client-A", "http://b/oauth/token", "t"); }, std::nullopt,
       false},
      // A's binding of another token: a write cut short between the binding and the token, or
      // another process's writes in between.
      {"its binding names another token",
       [&](const Stored& m) {
         putBy(m, "client-A", "http://a/oauth/token", "t2");
         m->values[kToken] = "t";
       },
       std::nullopt, false},
      {"stored before bindings were kept", [](const Stored& m) { m->values[kToken] = "t"; }, "t",
       true},
      {"no token, a binding",
       [&](const Stored& m) {
         putBy(m, "client-A", "http://a/oauth/token", "t");
         m->values.erase(kToken);
       },
       std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto map = std::make_shared<MapSettingsStore>();
    c.leave(map);
    auto a = storeOf(map, "client-A");
    EXPECT_EQ(a->getString(kToken), c.read);
    EXPECT_EQ(map->values.count(kToken), c.kept ? 1U : 0U);
    EXPECT_EQ(a->getString(kToken), c.read);  // the same again: a token read once is bound
    EXPECT_EQ(storeOf(map, "client-B")->getString(kToken), std::nullopt);
  }
}

// The binding is written before the token, and other keys pass through as they are.
TEST(BoundTokenSettingsStoreTest, TheBindingGoesFirstOtherKeysPassThrough) {
  class OrderOfWrites final : public client::SettingsStore {
   public:
    std::optional<std::string> getString(const std::string& key) override {
      return map.getString(key);
    }
    void putString(const std::string& key, const std::string& value) override {
      order.push_back(key);
      map.putString(key, value);
    }
    void remove(const std::string& key) override { map.remove(key); }
    MapSettingsStore map;
    std::vector<std::string> order;
  };
  auto inner = std::make_shared<OrderOfWrites>();
  auto a = storeOf(inner, "client-A");
  a->putString(kToken, "t");
  a->putString("other", "x");
  EXPECT_EQ(inner->order, (std::vector<std::string>{kBinding, kToken, "other"}));
  EXPECT_EQ(inner->map.values.at(kToken), "t");  // exactly as the token endpoint sent it
  EXPECT_EQ(a->getString("other"), std::optional<std::string>("x"));
  a->remove("other");
  EXPECT_EQ(a->getString("other"), std::nullopt);
}

// A start replaced meanwhile neither binds a token stored before bindings nor removes another
// configuration's token, and reads neither.
TEST(BoundTokenSettingsStoreTest, AReplacedStartReadsAndChangesNothing) {
  for (const char* storedFor : {"", "client-B"}) {
    SCOPED_TRACE(storedFor);
    auto map = std::make_shared<MapSettingsStore>();
    if (*storedFor != '\0')
      storeOf(map, storedFor)->putString(kToken, "t");
    else
      map->values[kToken] = "t";
    const auto before = map->values;
    auto start = std::make_shared<StopGate>();
    start->stop();
    auto replaced = storeOf(std::make_shared<StoppableSettingsStore>(map, start), "client-A");
    EXPECT_EQ(replaced->getString(kToken), std::nullopt);
    EXPECT_EQ(map->values, before);
  }
}

}  // namespace
}  // namespace zentavo::core
