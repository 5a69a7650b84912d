#pragma once

// DovraSDKManager: the core's SDK manager as the SDK layer holds it, with the SDK layer's service
// provider beside the core's. One per initialize(); the facade holds the latest and stops the one
// it replaces, which goes with its providers once its tasks end. Threads: as BaseDovraSdkManager;
// the provider is set once, on the initialising thread, before the manager starts.

#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"

#include <memory>

namespace zentavo::sdk {

class ServiceProvider;

class DovraSDKManager final : public core::BaseDovraSdkManager {
 public:
  explicit DovraSDKManager(core::Dispatchers dispatchers)
      : core::BaseDovraSdkManager(std::move(dispatchers)) {}

  // Empty until initialize() sets it.
  const std::shared_ptr<ServiceProvider>& serviceProvider() const { return serviceProvider_; }
  void setServiceProvider(std::shared_ptr<ServiceProvider> provider) {
    serviceProvider_ = std::move(provider);
  }

 private:
  std::shared_ptr<ServiceProvider> serviceProvider_;
};

}  // namespace zentavo::sdk
