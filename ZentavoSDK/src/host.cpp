#include "zentavo/ZentavoSDK/host.hpp"

#include "zentavo/ZentavoSDK/util/main_queue.hpp"

#include "zentavo/platform/bundle.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

namespace zentavo::sdk {

bool runMainQueue() {
  return core::Runtime::shared().runMainQueue();
}

bool runMainQueueFor(std::chrono::milliseconds duration) {
  return core::Runtime::shared().runMainQueueFor(duration);
}

void stopMainQueue() {
  core::Runtime::shared().stopMainQueue();
}

void startMainThread() {
  core::Runtime::shared().startMainThread();
}

void postDidBecomeActive() {
  defaultNotificationCenter()->post(platform::UIApplicationDidBecomeActiveNotification);
}

void postWillResignActive() {
  defaultNotificationCenter()->post(platform::UIApplicationWillResignActiveNotification);
}

void setBundleInfo(const BundleInfo& info) {
  platform::InfoDictionary dictionary;
  auto setText = [&dictionary](std::string_view key, const std::string& text) {
    if (!text.empty())
      dictionary.set(std::string(key), text);
  };
  setText(platform::Bundle::kIdentifierKey, info.identifier);
  setText(platform::Bundle::kShortVersionKey, info.shortVersion);
  setText(platform::Bundle::kVersionKey, info.version);
  if (!info.queriedUrlSchemes.empty())
    dictionary.set(std::string(platform::Bundle::kQueriedUrlSchemesKey), info.queriedUrlSchemes);
  platform::setMainBundleInfoDictionary(std::move(dictionary));
}

}  // namespace zentavo::sdk
