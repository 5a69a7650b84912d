#pragma once
// DeviceInfo: the probes of the device's facts that the registration sends: network connection
// type, operating system, battery, identifier for vendor, capture devices, memory and processors,
// architecture, region and language, machine name. Each probe asks the platform afresh.
//
// Used by DeviceInfoManager on the thread that initialises the SDK; every probe may be called from
// any thread except the connection-type probe's own "Monitor" queue. The connection-type probe
// blocks the calling thread until the network path monitor's first report has been handled on
// that private queue, or until the wait bound runs out.

#include <chrono>
#include <cstdint>
#include <string>

#include "device/connection_type.hpp"
#include "zentavo/platform/platform.hpp"

namespace zentavo::sdk {

class DeviceInfo {
 public:
  // The label of the private queue on which the path monitor reports.
  static constexpr std::string_view MONITOR_QUEUE_LABEL = "Monitor";
  // How long the connection-type probe waits for the first path report. The monitors answer in
  // well under a millisecond; the bound only keeps a monitor that never reports from holding the
  // host's thread inside initialize for ever. When it runs out the type is virtualOrUnknown.
  static constexpr std::chrono::milliseconds DEFAULT_CONNECTION_TYPE_WAIT{5000};
  // The identifier for vendor when the platform gives none.
  static constexpr std::string_view UNAVAILABLE = "Unavailable";

  explicit DeviceInfo(platform::Platform& platform = platform::currentPlatform(),
                      std::chrono::milliseconds connectionTypeWait = DEFAULT_CONNECTION_TYPE_WAIT);

  // Starts a new path monitor on a new private serial queue "Monitor" and waits for its first
  // report, which cancels the monitor and gives the type (connectionTypeOf). virtualOrUnknown when
  // no report has been handled within the wait bound.
  ConnectionType connectionType() const;

  std::string systemName() const;
  std::string systemVersion() const;
  // Switches battery monitoring on (and leaves it on), then reads the level: 0.0 to 1.0, or -1.0
  // when unknown.
  float batteryLevel() const;
  // The identifier for vendor (36 upper-case characters), or "Unavailable".
  std::string identifierForVendor() const;
  // The number of capture devices of every media type.
  std::int32_t cameraCount() const;
  // The physical memory in bytes, as a decimal text.
  std::string totalRam() const;
  // The operating system's version text, unchanged.
  std::string buildId() const;
  std::int32_t cpuCores() const;
  // The local architecture's name; the empty text when the system gives none.
  std::string cpuType() const;
  // The current locale's region code; the empty text when it has none.
  std::string regionCode() const;
  // The current locale's language code; the empty text when it has none.
  std::string languageCode() const;
  // The kernel's machine name (uname), every non-zero byte of it.
  std::string model() const;

 private:
  platform::Platform& platform_;
  const std::chrono::milliseconds connectionTypeWait_;
};

// The battery level as the registration sends it: level * 100 in 32-bit float arithmetic,
// truncated towards zero (0.5 gives 50, the unknown level -1.0 gives -100). A level that is not a
// number counts as unknown.
std::int32_t batteryPercent(float level);

// The locale text: region, "-", language ("US-en"; "-en" without a region; "-" without either).
std::string localeText(const std::string& region, const std::string& language);

}  // namespace zentavo::sdk
