#include "data/settings/stoppable_settings_store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/data/data_fakes.hpp"

namespace zentavo::core {
namespace {

using testing::MapSettingsStore;

// A start's token store: written and removed while the start is wanted; once it has been stopped
// (replaced by a later start) what is stored stays as it is, and is still read.
TEST(StoppableSettingsStoreTest, WritesAndRemovalsEndWithTheStopReadsGoOn) {
  auto inner = std::make_shared<MapSettingsStore>();
  auto start = std::make_shared<StopGate>();
  StoppableSettingsStore store(inner, start);

  store.putString("accessToken", "token-1");
  store.putString("other", "x");
  store.remove("other");
  EXPECT_EQ(store.getString("accessToken"), std::optional<std::string>("token-1"));
  EXPECT_EQ(inner->values.count("other"), 0U);

  start->stop();
  store.putString("accessToken", "token-of-a-replaced-start");
  store.remove("accessToken");
  EXPECT_EQ(inner->values.at("accessToken"), "token-1");
  EXPECT_EQ(store.getString("accessToken"), std::optional<std::string>("token-1"));
}

}  // namespace
}  // namespace zentavo::core
