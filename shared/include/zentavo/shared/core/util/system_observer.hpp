#pragma once
// SystemObserver: system facts supplied by the platform layer. The core calls getLocation() on
// worker threads of the pool; an implementation must answer on any thread.

#include <cstdint>
#include <string>

#include "zentavo/shared/common/models/base_location.hpp"
#include "zentavo/shared/common/models/os_type.hpp"

namespace zentavo::core {

class SystemObserver {
 public:
  virtual ~SystemObserver() = default;

  virtual std::string getAppVersion() = 0;
  // The last known location fix, or BaseLocation::empty() when there is none.
  virtual BaseLocation getLocation() = 0;
  // Milliseconds since 1970.
  virtual std::int64_t getFirstInstallTime() = 0;
  // Milliseconds since 1970.
  virtual std::int64_t getLastUpdateTime() = 0;
  virtual OSType getOS() = 0;
};

}  // namespace zentavo::core
