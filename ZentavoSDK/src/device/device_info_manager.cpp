/*
 * Builds the provider's values once, in the constructor. Application information comes first;
 * then, after the optional location request, the device record is assembled from the DeviceInfo
 * probes, the keychain-backed seed and the system manager's location. The getters only return
 * copies of these stored values.
 */
#include "device/device_info_manager.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device_seed_manager.hpp"

namespace zentavo::sdk {
namespace {

// The facts gathered in the order of the collection, then put into the Device in field order.
core::Device collectDevice(platform::Platform& platform, const DeviceInfo& deviceInfo,
                           core::SystemObserver& systemManager) {
  const DeviceSeedManager seedManager(platform.keychain());
  // The connection-type probe runs first and may block up to its wait bound before any other fact
  // is read.
  const std::string connectionType(toString(deviceInfo.connectionType()));
  core::BaseLocation location = systemManager.getLocation();

  core::OS os(deviceInfo.systemName(), deviceInfo.systemVersion(), {});
  const std::int32_t batteryLevel = batteryPercent(deviceInfo.batteryLevel());
  const std::int32_t cameraCount = deviceInfo.cameraCount();
  std::string mdmID = deviceInfo.identifierForVendor();
  std::string totalRam = deviceInfo.totalRam();
  std::string buildId = deviceInfo.buildId();
  const std::int32_t cpuCores = deviceInfo.cpuCores();
  std::string cpuType = deviceInfo.cpuType();
  std::string country = deviceInfo.regionCode();
  std::string language = deviceInfo.languageCode();
  std::string locale = localeText(country, language);
  std::string model = deviceInfo.model();

  // The first and tenth fields are empty texts and the AID list is empty; the brand is always
  // BRAND.
  return core::Device(std::string(), seedManager.deviceSeed(), std::vector<core::AID>{},
                      connectionType, std::move(location), std::move(os), batteryLevel, cameraCount,
                      std::move(mdmID), std::string(), std::move(totalRam), std::move(buildId),
                      cpuCores, std::move(cpuType), std::move(country), std::move(language),
                      std::move(locale), std::string(DeviceInfoManager::BRAND), std::move(model));
}

}  // namespace

DeviceInfoManager::DeviceInfoManager(Sources sources)
    : DeviceInfoManager(std::move(sources), platform::currentPlatform()) {}

DeviceInfoManager::DeviceInfoManager(Sources sources, platform::Platform& platform)
    : applicationInfo_(
          collectApplicationInfo(sources.appInfo ? *sources.appInfo : AppInfo::shared())),
      device_(core::Device::empty()),
      deviceInfo_(sources.deviceInfo ? std::move(sources.deviceInfo)
                                     : std::make_shared<DeviceInfo>(platform)),
      systemManager_(std::move(sources.systemManager)) {
  // The request runs before collectDevice, which dereferences systemManager_, so that source must
  // be non-null.
  if (sources.requestLocationIfAuthorized) {
    sources.requestLocationIfAuthorized();
  }
  device_ = collectDevice(platform, *deviceInfo_, *systemManager_);
}

core::ApplicationInfo DeviceInfoManager::collectApplicationInfo(AppInfo& appInfo) {
  // In this order on the first use: packageName, version, firstInstall, lastUpdate.
  std::string packageName = appInfo.packageName();
  std::string version = appInfo.version();
  // On a first run, firstInstall and lastUpdate both take currentTimestamp and therefore give the
  // same instant.
  const std::int64_t firstInstall = appInfo.firstInstall();
  const std::int64_t lastUpdate = appInfo.lastUpdate();
  return core::ApplicationInfo(std::move(packageName), std::move(version), firstInstall,
                               lastUpdate);
}

}  // namespace zentavo::sdk
