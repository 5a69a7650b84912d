#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zentavo/platform/proxy_settings.hpp"

namespace zentavo::platform {
namespace {

// Linux keeps no per-interface proxy settings; every interface that is up gets an empty entry
// under SCOPED_KEY, which is what the phone lists for its active interfaces (en0, utun3, ...).
class LinuxProxySettings final : public ProxySettings {
 public:
  std::optional<ProxyValue> copySystemProxySettings() const override {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
      return std::nullopt;
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);

    // getifaddrs lists an interface once per address family: keep the first of each name.
    std::vector<std::string> names;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_name == nullptr || (entry->ifa_flags & IFF_UP) == 0)
        continue;
      std::string name(entry->ifa_name);
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    }

    ProxyValue::Dictionary scoped;
    for (auto& name : names)
      scoped.emplace_back(ProxyValue(std::move(name)), ProxyValue(ProxyValue::Dictionary{}));
    ProxyValue::Dictionary settings;
    settings.emplace_back(ProxyValue(std::string(SCOPED_KEY)), ProxyValue(std::move(scoped)));
    return ProxyValue(std::move(settings));
  }
};

}  // namespace

std::shared_ptr<const ProxySettings> ProxySettings::system() {
  // Never destroyed: a request in flight may still read it while the process exits.
  static const auto* const settings =
      new std::shared_ptr<const ProxySettings>(std::make_shared<LinuxProxySettings>());
  return *settings;
}

}  // namespace zentavo::platform
