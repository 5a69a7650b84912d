/*
 * Maps a check type to a factory that builds its detection from the check's configurations, by a
 * linear scan of a fixed table. detectableCheckTypes() reads the same table, so both always agree.
 */
#include "core/detection_registry.hpp"

#include "detections/location/location_mock_flags_detection.hpp"
#include "detections/root/jailbreak_dyld_suspicious_libraries_detection.hpp"
#include "detections/root/jailbreak_frida_detection.hpp"
#include "detections/root/jailbreak_sandbox_detection.hpp"
#include "detections/root/jailbreak_suspicious_apps_path_detection.hpp"
#include "detections/root/jailbreak_suspicious_system_paths_detection.hpp"
#include "detections/root/jailbreak_uri_schemes_detection.hpp"
#include "detections/vpn/network_interface_detection.hpp"
#include "detections/vpn/vpn_network_detections.hpp"

#include <array>
#include <utility>

namespace zentavo::sdk {
namespace {

using Factory = std::shared_ptr<core::CheckOperation> (*)(core::Configurations);

// One instantiation per detection class gives each row a plain function pointer, so the table can
// be constexpr.
template <class Detection>
std::shared_ptr<core::CheckOperation> build(core::Configurations configurations) {
  // The argument is this function's own parameter, so moving it leaves the caller's check
  // untouched.
  return std::make_shared<Detection>(std::move(configurations));
}

// A row pairs a check type with its factory; the table holds thirteen rows.
struct Row {
  core::CheckType checkType;
  Factory make;
};

// One row per check type that has a detection here.
constexpr std::array kDetections{
    Row{core::CheckType::MOCK_LOCATION_FLAGS, &build<LocationMockFlagsDetection>},
    Row{core::CheckType::NETWORK_NAME_IS_TUN, &build<VPNNetworkTUNDetection>},
    Row{core::CheckType::NETWORK_NAME_IS_UTUN, &build<VPNNetworkUTUNDetection>},
    Row{core::CheckType::NETWORK_NAME_IS_PPP, &build<VPNNetworkPPPDetection>},
    Row{core::CheckType::NETWORK_NAME_IS_TAP, &build<VPNNetworkTAPDetection>},
    Row{core::CheckType::NETWORK_NAME_IS_IPSEC, &build<VPNNetworkIPSECDetection>},
    Row{core::CheckType::NETWORK_INTERFACE_IS_OTHER, &build<NetworkInterfaceDetection>},
    Row{core::CheckType::JAILBREAK_SUSPICIOUS_APPS_PATH,
        &build<JailbreakSuspiciousAppsPathDetection>},
    Row{core::CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS,
        &build<JailbreakSuspiciousSystemPathsDetection>},
    Row{core::CheckType::JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES,
        &build<JailbreakDYLDSuspiciousLibrariesDetection>},
    Row{core::CheckType::JAILBREAK_FRIDA_DETECTION, &build<JailbreakFridaDetection>},
    Row{core::CheckType::JAILBREAK_URI_SCHEMES_DETECTION, &build<JailbreakURISchemesDetection>},
    Row{core::CheckType::JAILBREAK_SANDBOX, &build<JailbreakSandboxDetection>},
};

}  // namespace

std::shared_ptr<core::CheckOperation> makeDetection(const core::CheckWithConfigurations& check) {
  // The first row whose type matches wins; a repeated type's later row would never be used.
  for (const Row& row : kDetections) {
    if (row.checkType == check.checkType())
      return row.make(check.configurations());
  }
  // A type without a row gives nullptr, which appendDetections skips instead of adding an empty
  // operation.
  return nullptr;
}

std::vector<core::CheckType> detectableCheckTypes() {
  // Built fresh on each call in table order, e.g. MOCK_LOCATION_FLAGS first and JAILBREAK_SANDBOX
  // last.
  std::vector<core::CheckType> types;
  for (const Row& row : kDetections)
    types.push_back(row.checkType);
  return types;
}

}  // namespace zentavo::sdk
