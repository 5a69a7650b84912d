#pragma once

// ServiceProvider: what one initialize() builds to stand the core up: the core's container, wired
// with the host's identity and credentials and with the SDK layer's platform objects. One per
// initialize(), held by that call's manager for as long as it lives. Built on the initialising
// thread; read-only afterwards, from any thread.

#include "core/initialize_arguments.hpp"
#include "zentavo/shared/di/base_service_provider.hpp"

#include <memory>
#include <string>

namespace zentavo::sdk {

class ServiceProvider {
 public:
  // Stands the core up, on the calling thread: reads the host application's identity from the
  // main bundle of the platform in force, makes the core's container, the system manager, the
  // shared location manager (asked for a fix if allowed), the application-state manager
  // (registered with the default notification center) and the device-info manager (which
  // collects the device's facts, waiting for the first network-path report), and wires the
  // container with them and full OAuth2 credentials of the three texts. Raises what the
  // container's init raises: std::invalid_argument for an empty base URL or API key.
  explicit ServiceProvider(const InitializeArguments& arguments);

  // A provider around a core container that is already wired, for tests of the layers above.
  static std::shared_ptr<ServiceProvider> createForTesting(
      const InitializeArguments& arguments,
      std::shared_ptr<core::BaseServiceProvider> baseServiceProvider);

  const std::shared_ptr<core::BaseServiceProvider>& baseServiceProvider() const {
    return baseServiceProvider_;
  }
  const std::string& apiBaseUrl() const { return arguments_.apiBaseUrl; }
  const std::string& apiKey() const { return arguments_.apiKey; }
  const std::string& authTokenUrl() const { return arguments_.authTokenUrl; }
  const std::string& clientId() const { return arguments_.clientId; }
  const std::string& clientSecret() const { return arguments_.clientSecret; }
  // The host application's bundle identifier and short version; empty when not known.
  const std::string& packageName() const { return packageName_; }
  const std::string& appVersion() const { return appVersion_; }

 private:
  ServiceProvider(InitializeArguments arguments,
                  std::shared_ptr<core::BaseServiceProvider> baseServiceProvider,
                  std::string packageName, std::string appVersion);

  std::shared_ptr<core::BaseServiceProvider> baseServiceProvider_;
  InitializeArguments arguments_;
  std::string packageName_;
  std::string appVersion_;
};

}  // namespace zentavo::sdk
