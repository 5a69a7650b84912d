#pragma once
// DeviceInfoProvider: the device's facts and the host application's information, supplied by the
// platform layer. The core reads device() on the thread that initialises the SDK; an
// implementation must answer on any thread and may cache what it collected.

#include "zentavo/shared/common/models/application_info.hpp"
#include "zentavo/shared/common/models/device.hpp"

namespace zentavo::core {

class DeviceInfoProvider {
 public:
  virtual ~DeviceInfoProvider() = default;

  // Collects the device's facts.
  virtual Device fetchDeviceData() = 0;
  // The device's facts to register.
  virtual Device device() = 0;
  // Collects the host application's information.
  virtual ApplicationInfo fetchApplicationData() = 0;
  virtual ApplicationInfo applicationInfo() = 0;
};

}  // namespace zentavo::core
