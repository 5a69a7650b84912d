#pragma once

// DovraSDKFacade: the work behind the public DovraSDK. It builds a manager and the SDK layer's
// service provider at each initialize(), keeps the latest manager and stops the one it replaces,
// so that one engine runs; it sends the host's commands through the core's command facade and
// registers the detections that the back end asks for with the manager that asked.
//
// The SDK's one facade lives for the process; tests make their own on queues they drive. Its
// public members may be called from any thread; registerDetections() runs on the main queue. The
// manager slot is guarded by a mutex, so each read sees an old or a new manager whole; replacing
// and stopping the manager happen under it too.

#include "core/dovra_sdk_manager.hpp"
#include "core/initialize_arguments.hpp"
#include "zentavo/ZentavoSDK/dovra_sdk.hpp"
#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/runtime/dispatchers.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::sdk {

class ServiceProvider;

class DovraSDKFacade {
 public:
  // Builds the SDK layer's service provider; may raise (an invalid-argument refusal or any other
  // failure to build the core).
  using ProviderFactory =
      std::function<std::shared_ptr<ServiceProvider>(const InitializeArguments&)>;

  DovraSDKFacade(core::DovraSdk& commands, core::Dispatchers dispatchers,
                 ProviderFactory makeProvider);

  // The SDK's own: the core's shared command facade, the shared runtime's queues and the real
  // service provider.
  static DovraSDKFacade& shared();

  InitializeStatus initialize(const InitializeArguments& arguments,
                              const std::optional<Params>& params);
  void check(CheckCompletion checkCompletion);
  void setUserId(std::string userId);

  // Appends a detection for every check that has one to the manager held at this moment (none:
  // nothing happens). Main queue only.
  void registerDetections(const std::vector<core::CheckWithConfigurations>& checks);

  std::shared_ptr<DovraSDKManager> dovraSDKManager() const;
  bool isDebugLoggingEnabled() const { return isDebugLoggingEnabled_.load(); }

 private:
  void applyParams(const std::optional<Params>& params);
  // Appends a detection for every check that has one to `manager`. Main queue only.
  static void appendDetections(DovraSDKManager& manager,
                               const std::vector<core::CheckWithConfigurations>& checks);

  core::DovraSdk& commands_;
  const core::Dispatchers dispatchers_;
  const ProviderFactory makeProvider_;
  std::atomic<bool> isDebugLoggingEnabled_{false};
  mutable std::mutex mutex_;
  std::shared_ptr<DovraSDKManager> dovraSDKManager_;  // guarded by mutex_, the running one
};

}  // namespace zentavo::sdk
