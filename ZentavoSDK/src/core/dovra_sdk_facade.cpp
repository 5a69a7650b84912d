#include "core/dovra_sdk_facade.hpp"

#include "core/check_observer.hpp"
#include "core/detection_registry.hpp"
#include "di/service_provider.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include <algorithm>
#include <exception>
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

void DovraSDKFacade::applyParams(const std::optional<Params>& params) {
  if (!params)
    return;
  auto entry = params->find("debugLoggingEnabled");
  if (entry == params->end())
    return;
  if (const bool* enabled = std::any_cast<bool>(&entry->second))
    isDebugLoggingEnabled_.store(*enabled);
}

InitializeStatus DovraSDKFacade::initialize(const InitializeArguments& arguments,
                                            const std::optional<Params>& params) {
  applyParams(params);
  std::shared_ptr<DovraSDKManager> manager;
  try {
    manager = std::make_shared<DovraSDKManager>(dispatchers_);
    std::shared_ptr<ServiceProvider> provider = makeProvider_(arguments);
    manager->setServiceProvider(provider);
    manager->setSharedProvider(provider->baseServiceProvider());
    // What the manager's start reads, refused here while the earlier manager still serves.
    manager->sharedProvider()->deviceInfoProvider();
  } catch (const std::exception& e) {
    return InitializeStatus{false, e.what()};
  } catch (...) {
    return InitializeStatus{false, "Unknown failure while starting the SDK"};
  }

  {
    // One engine runs: the earlier manager stops before the new one starts. Under the lock, so
    // that concurrent starts end with the manager the facade holds as the only one running, and
    // each stop reaches the main queue before the start that follows it.
    std::lock_guard lock(mutex_);
    std::shared_ptr<DovraSDKManager> previous = std::exchange(dovraSDKManager_, manager);
    if (previous)
      previous->stop();
    try {
      std::weak_ptr<DovraSDKManager> weak = manager;
      manager->initialize(commands_, [weak](const auto& checks) {
        // A registration that ends after a later start serves nobody.
        auto started = weak.lock();
        if (!started || started->isStopped())
          return;
        appendDetections(*started, checks);
        started->detectAll(core::TriggeredBy::INIT);
      });
    } catch (const std::exception& e) {
      // Not reached with a wired provider (checked above). The earlier manager has stopped, so
      // none is kept: check() then answers notInitialized rather than waiting for nobody.
      manager->stop();
      dovraSDKManager_.reset();
      return InitializeStatus{false, e.what()};
    }
  }
  commands_.logging(isDebugLoggingEnabled_.load());
  return InitializeStatus{};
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
  const bool hasControl = std::any_of(userId.begin(), userId.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
  if (hasControl) {
    // The value is not echoed: it may be anything, a line break included. The previous user's id
    // is dropped too, so that no later request goes out under it.
    core::Log::error(
        "User id refused: it contains a control character. No user id is sent until a valid one "
        "is set");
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
  std::lock_guard lock(mutex_);
  return dovraSDKManager_;
}

}  // namespace zentavo::sdk
