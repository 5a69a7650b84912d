/*
 * Answers each device probe by asking the injected platform afresh; only connectionType blocks,
 * through awaitFirstPathReport. The free functions shape the battery level and the locale for the
 * registration.
 */
#include "device/device_info.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "util/first_path_report.hpp"

namespace zentavo::sdk {

DeviceInfo::DeviceInfo(platform::Platform& platform, std::chrono::milliseconds connectionTypeWait)
    : platform_(platform), connectionTypeWait_(connectionTypeWait) {}

ConnectionType DeviceInfo::connectionType() const {
  // This default is returned when no report is handled within connectionTypeWait_, because the
  // callback then never assigns result.
  ConnectionType result = ConnectionType::virtualOrUnknown;
  awaitFirstPathReport(
      platform_.makePathMonitor(), std::string(MONITOR_QUEUE_LABEL), connectionTypeWait_,
      [&result](const platform::NetworkPath& path) { result = connectionTypeOf(path); });
  return result;
}

std::string DeviceInfo::systemName() const {
  return platform_.deviceIdentity()->systemName();
}

std::string DeviceInfo::systemVersion() const {
  return platform_.deviceIdentity()->systemVersion();
}

float DeviceInfo::batteryLevel() const {
  const auto battery = platform_.battery();
  // Monitoring is switched on before the level is read and is never switched off here.
  battery->setMonitoringEnabled(true);
  return battery->level();
}

std::string DeviceInfo::identifierForVendor() const {
  return platform_.deviceIdentity()->identifierForVendor().value_or(std::string(UNAVAILABLE));
}

std::int32_t DeviceInfo::cameraCount() const {
  return platform_.captureDevices()->deviceCount();
}

std::string DeviceInfo::totalRam() const {
  return std::to_string(platform_.processInfo()->physicalMemory());
}

std::string DeviceInfo::buildId() const {
  return platform_.processInfo()->operatingSystemVersionString();
}

std::int32_t DeviceInfo::cpuCores() const {
  return platform_.processInfo()->processorCount();
}

std::string DeviceInfo::cpuType() const {
  return platform_.systemInfo()->architectureName().value_or("");
}

std::string DeviceInfo::regionCode() const {
  return platform_.currentLocale()->regionCode().value_or("");
}

std::string DeviceInfo::languageCode() const {
  return platform_.currentLocale()->languageCode().value_or("");
}

std::string DeviceInfo::model() const {
  return platform_.systemInfo()->machine();
}

std::int32_t batteryPercent(float level) {
  // A NaN level is treated like the unknown level -1.0, so it gives -100.
  if (std::isnan(level)) {
    level = -1.0f;
  }
  // The product and truncation are done in float: a level of 0.5 gives 50.0 and then 50; -1.0
  // gives -100.
  const float percent = std::trunc(level * 100.0f);
  // Clamping keeps the cast in range for infinite or huge levels; INT32_MAX rounds to 2^31 as a
  // float, so any percent at or above that returns the maximum.
  if (percent <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (percent >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(percent);
}

std::string localeText(const std::string& region, const std::string& language) {
  return region + "-" + language;
}

}  // namespace zentavo::sdk
