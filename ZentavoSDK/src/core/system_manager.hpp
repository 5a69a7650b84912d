#pragma once

// SystemManager: the SDK layer's SystemObserver. It gives the core the last location fix of the
// shared location manager, stamped with the time of the call, and fixed values for the rest (the
// real version and install times travel in the application information). Stateless: any thread
// may call it, any number at once.

#include "zentavo/shared/core/util/system_observer.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentavo::sdk {

class SystemManager final : public core::SystemObserver {
 public:
  static constexpr std::string_view APP_VERSION = "TO_BE_COMPLETED";
  static constexpr std::string_view PROVIDER = "Core Location";

  std::string getAppVersion() override { return std::string(APP_VERSION); }
  // The last fix of LocationManager::shared() with the current wall-clock time in milliseconds,
  // or BaseLocation::empty() when there is no fix.
  core::BaseLocation getLocation() override;
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  core::OSType getOS() override { return core::OSType::IOS; }
};

}  // namespace zentavo::sdk
