#include "sdk_under_test.hpp"

#include <utility>

#include "zentavo/ZentavoSDK/detections/location/location_mock_flags_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_dyld_suspicious_libraries_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_frida_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_sandbox_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_suspicious_apps_path_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_suspicious_system_paths_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_uri_schemes_detection.hpp"
#include "zentavo/ZentavoSDK/detections/vpn/network_interface_detection.hpp"
#include "zentavo/ZentavoSDK/detections/vpn/vpn_network_detections.hpp"
#include "zentavo/ZentavoSDK/device/device_info_manager.hpp"
#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/info_dictionary.hpp"
#include "zentavo/shared/common/models/base_location.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"
#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"
#include "zentavo/shared/core/oauth2_credentials.hpp"
#include "zentavo/shared/di/service_provider.hpp"

namespace zentavo::bench {
namespace {

constexpr const char* kBundleIdentifier = "com.example.bench";
constexpr const char* kShortVersion = "1.0.0";

using core::CheckType;
using Factory = std::shared_ptr<core::CheckOperation> (*)(core::Configurations);

template <class Detection>
std::shared_ptr<core::CheckOperation> build(core::Configurations configurations) {
  return std::make_shared<Detection>(std::move(configurations));
}

struct Row {
  CheckType checkType;
  Factory make;
};

// The SDK's detections, one per check type.
const std::vector<Row>& detectionTable() {
  static const std::vector<Row> table = {
      {CheckType::MOCK_LOCATION_FLAGS, &build<sdk::LocationMockFlagsDetection>},
      {CheckType::NETWORK_NAME_IS_TUN, &build<sdk::VPNNetworkTUNDetection>},
      {CheckType::NETWORK_NAME_IS_UTUN, &build<sdk::VPNNetworkUTUNDetection>},
      {CheckType::NETWORK_NAME_IS_PPP, &build<sdk::VPNNetworkPPPDetection>},
      {CheckType::NETWORK_NAME_IS_TAP, &build<sdk::VPNNetworkTAPDetection>},
      {CheckType::NETWORK_NAME_IS_IPSEC, &build<sdk::VPNNetworkIPSECDetection>},
      {CheckType::NETWORK_INTERFACE_IS_OTHER, &build<sdk::NetworkInterfaceDetection>},
      {CheckType::JAILBREAK_SUSPICIOUS_APPS_PATH,
       &build<sdk::JailbreakSuspiciousAppsPathDetection>},
      {CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS,
       &build<sdk::JailbreakSuspiciousSystemPathsDetection>},
      {CheckType::JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES,
       &build<sdk::JailbreakDYLDSuspiciousLibrariesDetection>},
      {CheckType::JAILBREAK_FRIDA_DETECTION, &build<sdk::JailbreakFridaDetection>},
      {CheckType::JAILBREAK_URI_SCHEMES_DETECTION, &build<sdk::JailbreakURISchemesDetection>},
      {CheckType::JAILBREAK_SANDBOX, &build<sdk::JailbreakSandboxDetection>},
  };
  return table;
}

std::shared_ptr<core::CheckOperation> makeDetection(const core::CheckWithConfigurations& check) {
  for (const Row& row : detectionTable()) {
    if (row.checkType == check.checkType())
      return row.make(check.configurations());
  }
  return nullptr;
}

// What the platform layer tells the core about the system; no location fix on this machine.
class HostSystem : public core::SystemObserver {
 public:
  std::string getAppVersion() override { return kShortVersion; }
  core::BaseLocation getLocation() override { return core::BaseLocation::empty(); }
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  core::OSType getOS() override { return core::OSType::IOS; }
};

class AlwaysForeground : public core::ForegroundObserver {
 public:
  bool inForeground() override { return true; }
};

class CompletionObserver : public core::FraudulentCheckObserver {
 public:
  explicit CompletionObserver(Completion completion) : completion_(std::move(completion)) {}
  void onSuccess(core::Action action, const std::string& signature) override {
    completion_(Outcome{true, std::string(toString(action)) + "/" + signature});
  }
  void onError(const core::Failure& error) override {
    completion_(Outcome{false, error.toString()});
  }

 private:
  Completion completion_;
};

}  // namespace

void prepareHost() {
  platform::InfoDictionary info;
  info.set(std::string(platform::Bundle::kIdentifierKey), std::string(kBundleIdentifier));
  info.set(std::string(platform::Bundle::kShortVersionKey), std::string(kShortVersion));
  info.set(std::string(platform::Bundle::kVersionKey), std::string("1"));
  platform::setMainBundleInfoDictionary(std::move(info));
}

void startSdk(const BackendAccess& access) {
  // As the SDK's own start does: the device facts, the core's container, a manager whose
  // registration adds a detection per check and runs the first pass.
  const auto& dispatchers = core::Runtime::shared().dispatchers();
  auto system = std::make_shared<HostSystem>();
  sdk::DeviceInfoManager::Sources sources;
  sources.systemManager = system;
  auto devices = std::make_shared<sdk::DeviceInfoManager>(std::move(sources));
  auto provider = std::make_shared<core::ServiceProvider>(dispatchers.workers());
  provider->init(
      access.baseUrl, access.apiKey, kBundleIdentifier, kShortVersion,
      core::OAuth2Credentials::from(access.clientId, access.clientSecret, access.tokenUrl()),
      system, std::make_shared<AlwaysForeground>(), devices);
  auto manager = std::make_shared<core::BaseDovraSdkManager>(dispatchers);
  manager->setSharedProvider(provider);
  core::BaseDovraSdkManager* const registered = manager.get();
  manager->initialize(core::DovraSdk::shared(), [registered](const auto& checks) {
    for (const auto& check : checks) {
      if (auto detection = makeDetection(check))
        registered->operations().push_back(std::move(detection));
    }
    registered->detectAll(core::TriggeredBy::INIT);
  });
}

void checkSdk(Completion completion) {
  core::DovraSdk::shared().check(std::make_shared<CompletionObserver>(std::move(completion)));
}

asio::io_context& mainQueue() {
  return core::Runtime::shared().mainQueue();
}

std::string checkPath() {
  return std::string("/device/") + kBundleIdentifier + "/" + kShortVersion + "/check";
}

std::vector<core::CheckType> benchCheckTypes() {
  std::vector<core::CheckType> types;
  for (const Row& row : detectionTable())
    types.push_back(row.checkType);
  return types;
}

std::vector<std::shared_ptr<core::CheckOperation>> makeDetections() {
  std::vector<std::shared_ptr<core::CheckOperation>> detections;
  for (const Row& row : detectionTable())
    detections.push_back(row.make({}));
  return detections;
}

}  // namespace zentavo::bench
