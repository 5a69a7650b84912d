#pragma once
// DeviceInfoManager: the SDK layer's DeviceInfoProvider. Its construction collects, once, the
// host application's information and the nineteen device facts that the registration sends;
// afterwards it only hands out what it collected, the same values every time.
//
// Made by the service provider on the thread that calls initialize; the construction runs there
// entirely and blocks that thread until the network path monitor's first report (or the probe's
// wait bound, see DeviceInfo). Once built it is immutable: every member may be called from any
// thread. Held by the core's container for the life of its manager.

#include <functional>
#include <memory>

#include "device/app_info.hpp"
#include "device/device_info.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/common/models/application_info.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/core/util/device_info_provider.hpp"
#include "zentavo/shared/core/util/system_observer.hpp"

namespace zentavo::sdk {

class DeviceInfoManager final : public core::DeviceInfoProvider {
 public:
  // The device's brand as the registration sends it.
  static constexpr std::string_view BRAND = "Apple";

  // What the collection draws on besides the platform.
  struct Sources {
    // The manager's own SystemManager (required): its getLocation() gives the device's
    // location.
    std::shared_ptr<core::SystemObserver> systemManager;
    // Asks the shared location manager for a fix when the user allowed it; called once, right
    // after the system manager is taken. May be empty.
    std::function<void()> requestLocationIfAuthorized;
    // The application information; AppInfo::shared() when null.
    AppInfo* appInfo = nullptr;
    // The probes; a new DeviceInfo over the platform when null.
    std::shared_ptr<DeviceInfo> deviceInfo;
  };

  // Collects everything before it returns, with the platform in force.
  explicit DeviceInfoManager(Sources sources);
  DeviceInfoManager(Sources sources, platform::Platform& platform);

  // DeviceInfoProvider: each returns the collected value, the same every time.
  core::Device fetchDeviceData() override { return device_; }
  core::Device device() override { return device_; }
  core::ApplicationInfo fetchApplicationData() override { return applicationInfo_; }
  core::ApplicationInfo applicationInfo() override { return applicationInfo_; }

  const DeviceInfo& deviceInfo() const { return *deviceInfo_; }
  const std::shared_ptr<core::SystemObserver>& systemManager() const { return systemManager_; }

 private:
  static core::ApplicationInfo collectApplicationInfo(AppInfo& appInfo);

  core::ApplicationInfo applicationInfo_;
  core::Device device_;
  std::shared_ptr<DeviceInfo> deviceInfo_;
  std::shared_ptr<core::SystemObserver> systemManager_;
};

}  // namespace zentavo::sdk
