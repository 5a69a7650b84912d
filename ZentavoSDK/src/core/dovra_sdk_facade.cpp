#include "core/dovra_sdk_facade.hpp"

#include "core/check_observer.hpp"
#include "core/detection_registry.hpp"
#include "di/service_provider.hpp"
#include "zentavo/shared/common/logging/kept_lines.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace zentavo::sdk {

DovraSDKFacade::DovraSDKFacade(core::DovraSdk& commands, core::Dispatchers dispatchers,
                               ProviderFactory makeProvider)
    : commands_(commands),
      dispatchers_(std::move(dispatchers)),
      makeProvider_(std::move(makeProvider)) {}

DovraSDKFacade& DovraSDKFacade::shared() {
  // Never destroyed: managers' registration callbacks refer to it for the life of the process.
  static DovraSDKFacade* const facade =
      new DovraSDKFacade(core::DovraSdk::shared(), core::Runtime::shared().dispatchers(),
                         [](const InitializeArguments& arguments) {
                           // The runtime's threads start with the first start that needs them;
                           // a process at its thread limit is told so here, and tries again
                           // with its next initialize().
                           core::Runtime::shared().startThreads();
                           return std::make_shared<ServiceProvider>(arguments);
                         });
  return *facade;
}

std::optional<bool> DovraSDKFacade::requestedDebugLogging(const std::optional<Params>& params) {
  if (!params)
    return std::nullopt;
  auto entry = params->find("debugLoggingEnabled");
  if (entry == params->end())
    return std::nullopt;
  if (const bool* enabled = std::any_cast<bool>(&entry->second))
    return *enabled;
  return std::nullopt;
}

InitializeStatus DovraSDKFacade::initialize(const InitializeArguments& arguments,
                                            const std::optional<Params>& params) {
  const std::optional<bool> requested = requestedDebugLogging(params);
  // What the building below heals (a seed replaced, a key store lock not had) it logs before
  // this start's logging switch: kept for the switch, which writes or drops it.
  core::KeepUnwrittenLines keep;
  std::shared_ptr<DovraSDKManager> manager;
  try {
    manager = std::make_shared<DovraSDKManager>(dispatchers_);
    std::shared_ptr<ServiceProvider> provider = makeProvider_(arguments);
    manager->setServiceProvider(provider);
    manager->setSharedProvider(provider->baseServiceProvider());
    // What the manager's start reads, refused here while the earlier manager still serves.
    manager->sharedProvider()->deviceInfoProvider();
  } catch (const std::exception& e) {
    rememberDebugLogging(requested);
    return InitializeStatus{false, e.what()};
  } catch (...) {
    rememberDebugLogging(requested);
    return InitializeStatus{false, "Unknown failure while starting the SDK"};
  }

  core::KeptLines kept = keep.take();
  {
    // One engine runs: the earlier manager stops before the new one starts. Starts take turns,
    // so that concurrent starts end with the manager the facade holds as the only one running,
    // and each stop, with its logging switch-off, comes before the start that follows it. The
    // stop may wait for an effect of the earlier start that is under way (a save, bounded by its
    // store's time-out); the slot's own lock is held only to read or swap it, so that check()
    // and the main queue never wait for a stop.
    std::lock_guard turn(startMutex_);
    // The switch is this call's, or the carried-over one when it passed none, decided in the
    // step that starts with it: a concurrent start's flag cannot take its place.
    const bool debugLogging = requested.value_or(isDebugLoggingEnabled_.load());
    isDebugLoggingEnabled_.store(debugLogging);
    std::shared_ptr<DovraSDKManager> previous;
    {
      std::lock_guard slot(slotMutex_);
      previous = std::exchange(dovraSDKManager_, manager);
    }
    try {
      std::weak_ptr<DovraSDKManager> weak = manager;
      // The new start's message goes out through the earlier start's writers, which the stop of
      // `previous` then removes before this start's switch installs its own.
      manager->initialize(
          commands_,
          [weak](const auto& checks) {
            // A registration that ends after a later start serves nobody.
            auto started = weak.lock();
            if (!started || started->isStopped())
              return;
            appendDetections(*started, checks);
            started->detectAll(core::TriggeredBy::INIT);
          },
          core::BaseDovraSdkManager::StartLogging{debugLogging, std::move(kept), sentDebugLogging_},
          previous);
    } catch (const std::exception& e) {
      // Not reached with a wired provider (checked above). The earlier manager is stopped (here
      // at the latest), so none is kept: check() then answers notInitialized rather than waiting
      // for nobody.
      if (previous)
        previous->stop();
      manager->stop();
      std::lock_guard slot(slotMutex_);
      dovraSDKManager_.reset();
      return InitializeStatus{false, e.what()};
    }
    // The switch has taken effect in the manager's start, so that nothing that the start writes
    // after its start message is lost, also on the host's thread right after this returns; the
    // command facade still carries it, as it always has.
    sentDebugLogging_ = debugLogging;
    commands_.logging(debugLogging);
  }
  return InitializeStatus{};
}

void DovraSDKFacade::rememberDebugLogging(std::optional<bool> requested) {
  if (requested)
    isDebugLoggingEnabled_.store(*requested);
}

void DovraSDKFacade::check(CheckCompletion checkCompletion) {
  if (!checkCompletion)
    return;  // nobody to tell: an empty function would only throw when called
  if (!dovraSDKManager()) {
    checkCompletion(Unexpected(SDKError::notInitialized));
    return;
  }
  commands_.check(std::make_shared<CheckObserver>(std::move(checkCompletion)));
}

void DovraSDKFacade::setUserId(std::string userId) {
  // Why the identifier is refused. Its text is not echoed: it may be anything, a line break
  // included. An identifier sent as a header beyond the bound would make the back end (or the
  // transport) refuse every later request.
  std::string refusal;
  if (userId.size() > DovraSDK::kMaxUserIdBytes) {
    refusal = "it is " + std::to_string(userId.size()) + " bytes long, over the limit of " +
              std::to_string(DovraSDK::kMaxUserIdBytes) + " bytes";
  } else if (std::any_of(userId.begin(), userId.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return (byte < 0x20 && byte != '\t') || byte == 0x7F;
             })) {
    refusal = "it contains a control character";
  }
  if (!refusal.empty()) {
    // The previous user's id is dropped too, so that no later request goes out under it.
    core::Log::error("User id refused: " + refusal +
                     ". No user id is sent until a valid one is set");
    userId.clear();
  }
  commands_.setUserID(std::move(userId));
}

void DovraSDKFacade::registerDetections(const std::vector<core::CheckWithConfigurations>& checks) {
  if (auto manager = dovraSDKManager())
    appendDetections(*manager, checks);
}

void DovraSDKFacade::appendDetections(DovraSDKManager& manager,
                                      const std::vector<core::CheckWithConfigurations>& checks) {
  core::BaseDovraSdkManager::Operations detections;
  for (const auto& check : checks) {
    if (auto detection = makeDetection(check))
      detections.push_back(std::move(detection));
  }
  auto& operations = manager.operations();
  operations.insert(operations.end(), detections.begin(), detections.end());
}

std::shared_ptr<DovraSDKManager> DovraSDKFacade::dovraSDKManager() const {
  std::lock_guard slot(slotMutex_);
  return dovraSDKManager_;
}

}  // namespace zentavo::sdk
