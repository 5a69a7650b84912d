#pragma once

// DovraSDKFacade: the work behind the public DovraSDK. It builds a manager and the SDK layer's
// service provider at each initialize(), keeps the latest manager and stops the one it replaces,
// so that one engine runs; it sends the host's commands through the core's command facade and
// registers the detections that the back end asks for with the manager that asked.
//
// The SDK's one facade lives for the process; tests make their own on queues they drive. Its
// public members may be called from any thread; registerDetections() runs on the main queue.
// Starts take turns under one lock, which is held across the stop of the manager a start
// replaces; the manager slot has a lock of its own, held only to read or swap it, so each read
// sees an old or a new manager whole and no call but initialize() waits for a stop.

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
  // The debug-logging switch that `params` asks for: a bool under "debugLoggingEnabled", or none.
  static std::optional<bool> requestedDebugLogging(const std::optional<Params>& params);
  // A start that did not start still sets the flag that later starts carry over.
  void rememberDebugLogging(std::optional<bool> requested);
  // Appends a detection for every check that has one to `manager`. Main queue only.
  static void appendDetections(DovraSDKManager& manager,
                               const std::vector<core::CheckWithConfigurations>& checks);

  core::DovraSdk& commands_;
  const core::Dispatchers dispatchers_;
  const ProviderFactory makeProvider_;
  std::atomic<bool> isDebugLoggingEnabled_{false};
  // Held by each start from the choice of its switch until it runs, the earlier one stopped.
  std::mutex startMutex_;
  // The switch that the latest start sent through the command facade's logging channel, if any.
  std::optional<bool> sentDebugLogging_;  // guarded by startMutex_
  mutable std::mutex slotMutex_;
  std::shared_ptr<DovraSDKManager> dovraSDKManager_;  // guarded by slotMutex_, the running one
};

}  // namespace zentavo::sdk
