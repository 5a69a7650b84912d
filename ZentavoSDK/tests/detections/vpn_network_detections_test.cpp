/*
 * Tests the five interface-name detections against fake proxy settings. Each detection reads the
 * key names under the scoped entry and reports false when one of them begins with its own prefix,
 * and true otherwise. A table of settings lists, for each case, the check types that must find a
 * name. Every detection in a case shares one settings object and the same map, which must come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "detections/vpn/vpn_network_detections.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/testing/fake_proxy_settings.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckType;
using core::TriggeredBy;
using platform::ProxySettings;
using platform::ProxyValue;
using platform::testing::FakeProxySettings;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

using Factory =
    std::function<std::unique_ptr<core::CheckOperation>(std::shared_ptr<const ProxySettings>)>;

// Detections never read their map; one with entries behaves as one without.
const core::Configurations kMap{{"key", "value"}};

// Each detection type must take the map and the proxy settings in its constructor.
template <class Detection>
Factory factory() {
  return [](std::shared_ptr<const ProxySettings> settings) {
    return std::make_unique<Detection>(kMap, std::move(settings));
  };
}

// Built once; the type paired with each factory is the one its result must carry.
const std::vector<std::pair<CheckType, Factory>>& allDetections() {
  static const std::vector<std::pair<CheckType, Factory>> detections = {
      {CheckType::NETWORK_NAME_IS_PPP, factory<VPNNetworkPPPDetection>()},
      {CheckType::NETWORK_NAME_IS_TUN, factory<VPNNetworkTUNDetection>()},
      {CheckType::NETWORK_NAME_IS_UTUN, factory<VPNNetworkUTUNDetection>()},
      {CheckType::NETWORK_NAME_IS_TAP, factory<VPNNetworkTAPDetection>()},
      {CheckType::NETWORK_NAME_IS_IPSEC, factory<VPNNetworkIPSECDetection>()},
  };
  return detections;
}

// Wraps any value as the scoped entry next to an unrelated entry, to test a scoped entry that is
// not a dictionary.
ProxyValue settingsWithScoped(ProxyValue scoped) {
  return ProxyValue(ProxyValue::Dictionary{
      {ProxyValue("HTTPEnable"), ProxyValue(std::int64_t{0})},
      {ProxyValue(std::string(ProxySettings::SCOPED_KEY)), std::move(scoped)}});
}

TEST(VpnNetworkDetectionsTest, EachReportsOnlyTheScopedNamesWithItsPrefix) {
  using Keys = std::vector<ProxyValue>;
  struct Case {
    const char* name;
    std::optional<ProxyValue> settings;
    // The check types whose status is false; every other one is true.
    std::set<CheckType> found;
  };
  // Names match from their start and by case: utun3 flags only UTUN, not TUN, and PPP0 flags
  // nothing. A key that is not text, wherever it sits, leaves every detection true, even for names
  // listed before it.
  const Case cases[] = {
      {"no settings", std::nullopt, {}},
      {"no scoped entry", ProxyValue(ProxyValue::Dictionary{}), {}},
      {"scoped entry not a dictionary", settingsWithScoped(ProxyValue("en0")), {}},
      {"no scoped keys", FakeProxySettings::withScopedKeys({}), {}},
      {"en0 and utun3",
       FakeProxySettings::withScopedKeys(Keys{"en0", "utun3"}),
       {CheckType::NETWORK_NAME_IS_UTUN}},
      {"PPP0", FakeProxySettings::withScopedKeys(Keys{"PPP0"}), {}},
      {"ppp0", FakeProxySettings::withScopedKeys(Keys{"ppp0"}), {CheckType::NETWORK_NAME_IS_PPP}},
      {"ipsec0",
       FakeProxySettings::withScopedKeys(Keys{"ipsec0"}),
       {CheckType::NETWORK_NAME_IS_IPSEC}},
      {"tun0 and tap1",
       FakeProxySettings::withScopedKeys(Keys{"tun0", "tap1"}),
       {CheckType::NETWORK_NAME_IS_TUN, CheckType::NETWORK_NAME_IS_TAP}},
      {"a key that is not a text, after the names",
       FakeProxySettings::withScopedKeys(Keys{"utun3", "ppp0", ProxyValue(std::int64_t{7})}),
       {}},
      {"a key that is not a text, before the names",
       FakeProxySettings::withScopedKeys(Keys{ProxyValue(ProxyValue::Dictionary{}), "tun0"}),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One settings object is shared by all five detections in a case.
    auto settings = std::make_shared<FakeProxySettings>(c.settings);
    for (const auto& [type, make] : allDetections()) {
      SCOPED_TRACE(core::toString(type));
      const auto detection = make(settings);
      EXPECT_EQ(detection->configurations(), kMap);
      // Status is true exactly when this type is not in the found set.
      EXPECT_EQ(runDetection(*detection, TriggeredBy::PERIODIC),
                expectedResult(c.found.count(type) == 0, type, TriggeredBy::PERIODIC));
    }
  }
}

}  // namespace
}  // namespace zentavo::sdk
