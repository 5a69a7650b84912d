/*
 * Stands the core up for one initialize(): the public constructor reads the host's identity from
 * the main bundle, makes the platform-facing managers and passes them, with the arguments and
 * OAuth2 credentials, to the core container's init. The private constructor only stores what it is
 * given, and createForTesting reaches it.
 */
#include "di/service_provider.hpp"

#include "core/app_state_manager.hpp"
#include "core/system_manager.hpp"
#include "device/device_info_manager.hpp"
#include "location/location_manager.hpp"
#include "util/main_queue.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/core/oauth2_credentials.hpp"
#include "zentavo/shared/di/service_provider.hpp"

#include <utility>

namespace zentavo::sdk {

ServiceProvider::ServiceProvider(const InitializeArguments& arguments) : arguments_(arguments) {
  auto bundle = platform::currentPlatform().mainBundle();
  // A missing identifier or version becomes the empty text, which the getters report as not known.
  packageName_ = bundle->bundleIdentifier().value_or("");
  appVersion_ = bundle->shortVersion().value_or("");
  baseServiceProvider_ = std::make_shared<core::ServiceProvider>();

  // Built from the stored copy arguments_, which the initialiser list has already set.
  core::OAuth2Credentials credentials(core::OAuth2Credentials::Full(
      arguments_.clientId, arguments_.clientSecret, arguments_.authTokenUrl));
  auto systemManager = std::make_shared<SystemManager>();
  LocationManager::shared()->requestLocationIfAuthorized();
  auto appStateManager = std::make_shared<AppStateManager>();
  appStateManager->observe(*defaultNotificationCenter());
  DeviceInfoManager::Sources sources;
  // This is a second SystemManager, separate from the one handed to the container's init.
  sources.systemManager = std::make_shared<SystemManager>();
  // Looks up the shared manager each time it runs, so a manager set with setSharedForTesting is
  // the one asked.
  sources.requestLocationIfAuthorized = [] {
    LocationManager::shared()->requestLocationIfAuthorized();
  };
  auto deviceInfoManager = std::make_shared<DeviceInfoManager>(std::move(sources));

  // Runs last, once every part exists. The managers are moved in, and whatever init raises leaves
  // this constructor.
  baseServiceProvider_->init(arguments_.apiBaseUrl, arguments_.apiKey, packageName_, appVersion_,
                             credentials, std::move(systemManager), std::move(appStateManager),
                             std::move(deviceInfoManager));
}

ServiceProvider::ServiceProvider(InitializeArguments arguments,
                                 std::shared_ptr<core::BaseServiceProvider> baseServiceProvider,
                                 std::string packageName, std::string appVersion)
    : baseServiceProvider_(std::move(baseServiceProvider)),
      arguments_(std::move(arguments)),
      packageName_(std::move(packageName)),
      appVersion_(std::move(appVersion)) {}

std::shared_ptr<ServiceProvider> ServiceProvider::createForTesting(
    const InitializeArguments& arguments,
    std::shared_ptr<core::BaseServiceProvider> baseServiceProvider) {
  // Uses new because the constructor is private, which make_shared cannot reach; package name and
  // version stay empty.
  return std::shared_ptr<ServiceProvider>(
      new ServiceProvider(arguments, std::move(baseServiceProvider), "", ""));
}

}  // namespace zentavo::sdk
