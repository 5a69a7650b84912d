/*
 * Checks on Linux that the scoped part of the system proxy settings is a dictionary keyed by
 * interface name, with text keys, dictionary values and no name listed twice. When the loopback
 * interface is up, its name "lo" must be among the keys.
 */
#include <gtest/gtest.h>
#include <net/if.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "zentavo/platform/proxy_settings.hpp"

namespace zentavo::platform {
namespace {

bool loopbackIsUp() {
  std::ifstream flags("/sys/class/net/lo/flags");
  unsigned long value = 0;
  // The sysfs flags file holds a hexadecimal number whose IFF_UP bit is set when the interface is
  // up; a missing or unreadable file counts as down.
  return static_cast<bool>(flags >> std::hex >> value) && (value & IFF_UP) != 0;
}

TEST(ProxySettingsLinuxTest, ScopedKeysAreTheNamesOfTheInterfacesThatAreUp) {
  const auto settings = ProxySettings::system()->copySystemProxySettings();
  ASSERT_TRUE(settings.has_value());
  const ProxyValue* scoped = settings->find(ProxySettings::SCOPED_KEY);
  ASSERT_NE(scoped, nullptr);
  ASSERT_NE(scoped->dictionary(), nullptr);

  std::vector<std::string> names;
  for (const auto& [key, value] : *scoped->dictionary()) {
    ASSERT_NE(key.text(), nullptr);
    EXPECT_NE(value.dictionary(), nullptr);
    names.push_back(*key.text());
  }
  std::vector<std::string> unique = names;
  std::sort(unique.begin(), unique.end());
  // In the sorted copy, std::unique returns an iterator before the end only if some name appeared
  // twice.
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "a name listed twice";
  if (!loopbackIsUp())
    GTEST_SKIP() << "the loopback interface is down here";
  EXPECT_NE(std::find(names.begin(), names.end(), "lo"), names.end());
}

}  // namespace
}  // namespace zentavo::platform
