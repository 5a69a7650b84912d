#include "zentavo/ZentavoSDK/device/device_info.hpp"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "util/serial_task_queue.hpp"

namespace zentavo::sdk {
namespace {

// What the monitor's handler hands back to the waiting thread; shared with the handler, which
// may outlive the probe when the wait runs out.
struct ProbeState {
  std::mutex mutex;
  std::condition_variable reported;
  ConnectionType result = ConnectionType::virtualOrUnknown;  // guarded by mutex
  bool done = false;                                         // guarded by mutex
};

}  // namespace

DeviceInfo::DeviceInfo(platform::Platform& platform, std::chrono::milliseconds connectionTypeWait)
    : platform_(platform), connectionTypeWait_(connectionTypeWait) {}

ConnectionType DeviceInfo::connectionType() const {
  auto state = std::make_shared<ProbeState>();
  std::shared_ptr<platform::PathMonitor> monitor = platform_.makePathMonitor();
  auto queue = std::make_shared<SerialTaskQueue>(std::string(MONITOR_QUEUE_LABEL));

  monitor->setUpdateHandler([state, weakMonitor = std::weak_ptr<platform::PathMonitor>(monitor)](
                                const platform::NetworkPath& path) {
    if (const auto owner = weakMonitor.lock()) {
      owner->cancel();  // only the first report counts
    }
    std::lock_guard lock(state->mutex);
    if (state->done) {
      return;
    }
    state->result = connectionTypeOf(path);
    state->done = true;
    state->reported.notify_all();
  });
  monitor->start(queue);

  ConnectionType result;
  bool reported;
  {
    std::unique_lock lock(state->mutex);
    reported = state->reported.wait_for(lock, connectionTypeWait_, [&] { return state->done; });
    result = state->result;
    // A report that comes later changes nothing.
    state->done = true;
  }
  monitor->cancel();
  monitor.reset();
  if (!reported) {
    // A report may still be running on the queue and hold its thread; let the queue finish and
    // go on a thread of its own rather than wait for it here.
    std::thread([queue = std::move(queue)]() mutable { queue.reset(); }).detach();
  }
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
  if (std::isnan(level)) {
    level = -1.0f;
  }
  const float percent = std::trunc(level * 100.0f);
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
