#pragma once
// ProxySettings: the system's proxy settings. Under SCOPED_KEY they hold a dictionary whose keys
// name the network interfaces that have settings of their own. Implementations are safe to call
// from any thread; the system's instance is shared process-wide.

#include <memory>
#include <optional>
#include <string_view>

#include "zentavo/platform/proxy_value.hpp"

namespace zentavo::platform {

class ProxySettings {
 public:
  // The entry that holds the per-interface settings, keyed by interface name.
  static constexpr std::string_view SCOPED_KEY = "__SCOPED__";

  virtual ~ProxySettings() = default;

  // A fresh copy of the current settings (a dictionary); none when the system has none.
  virtual std::optional<ProxyValue> copySystemProxySettings() const = 0;

  // The settings of this system.
  static std::shared_ptr<const ProxySettings> system();
};

}  // namespace zentavo::platform
