#include "zentavo/ZentavoSDK/di/service_provider.hpp"

#include <utility>

namespace zentavo::sdk {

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
  return std::shared_ptr<ServiceProvider>(
      new ServiceProvider(arguments, std::move(baseServiceProvider), "", ""));
}

}  // namespace zentavo::sdk
