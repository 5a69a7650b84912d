/*
 * Entry points for an embedding host. The queue calls forward to the shared runtime, and the
 * lifecycle calls post to the default notification center, where LocationManager listens. The
 * location calls turn the host's public types into platform types for the shared host location
 * source, and setBundleInfo builds the main bundle's info dictionary.
 */
#include "zentavo/ZentavoSDK/host.hpp"

#include "util/main_queue.hpp"

#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/host_location_source.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include <algorithm>

namespace zentavo::sdk {

// The SDK's runtime is made at its first use; when the process cannot give it (out of memory),
// these calls do nothing and a later one tries again. A run drops a task that fails and goes on;
// nothing that fails reaches the host.
bool runMainQueue() {
  try {
    return core::Runtime::shared().runMainQueue();
  } catch (...) {
    // Any exception, of any type, is reported as false.
    return false;
  }
}

bool runMainQueueFor(std::chrono::milliseconds duration) {
  try {
    // Saturated: nanoseconds hold about 292 years.
    constexpr auto kLongest =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds::max());
    // std::min caps the wait; for example, a thousand years in milliseconds is cut to about 292
    // years.
    return core::Runtime::shared().runMainQueueFor(std::min(duration, kLongest));
  } catch (...) {
    return false;
  }
}

void stopMainQueue() {
  try {
    core::Runtime::shared().stopMainQueue();
  } catch (...) {
  }
}

void startMainThread() {
  try {
    core::Runtime::shared().startMainThread();
  } catch (...) {
  }
}

void postDidBecomeActive() {
  // LocationManager answers this by asking for updates again, through its global queue.
  defaultNotificationCenter()->post(platform::UIApplicationDidBecomeActiveNotification);
}

void postWillResignActive() {
  // LocationManager answers this by stopping location updates; its last fix stays.
  defaultNotificationCenter()->post(platform::UIApplicationWillResignActiveNotification);
}

void setLocationServicesEnabled(bool enabled) {
  platform::HostLocationSource::shared().setLocationServicesEnabled(enabled);
}

void setLocationAuthorizationStatus(LocationAuthorizationStatus status) {
  using platform::AuthorizationStatus;
  AuthorizationStatus platformStatus = AuthorizationStatus::notDetermined;
  // Maps case by case rather than by a cast, so the result does not depend on the two enumerations
  // listing their values in the same order.
  switch (status) {
    case LocationAuthorizationStatus::notDetermined:
      platformStatus = AuthorizationStatus::notDetermined;
      break;
    case LocationAuthorizationStatus::restricted:
      platformStatus = AuthorizationStatus::restricted;
      break;
    case LocationAuthorizationStatus::denied:
      platformStatus = AuthorizationStatus::denied;
      break;
    case LocationAuthorizationStatus::authorizedAlways:
      platformStatus = AuthorizationStatus::authorizedAlways;
      break;
    case LocationAuthorizationStatus::authorizedWhenInUse:
      platformStatus = AuthorizationStatus::authorizedWhenInUse;
      break;
    default:
      // A value outside the enumeration: a status the SDK does not know, as on the phone.
      platformStatus = static_cast<AuthorizationStatus>(static_cast<int>(status));
      break;
  }
  platform::HostLocationSource::shared().setAuthorizationStatus(platformStatus);
}

void postLocations(const std::vector<LocationFix>& fixes) {
  std::vector<platform::LocationFix> batch;
  batch.reserve(fixes.size());
  // The order of the fixes is kept; LocationManager keeps only the last one. Source information is
  // always filled in here, from the two flags.
  for (const auto& fix : fixes)
    batch.push_back(platform::LocationFix{
        fix.latitude, fix.longitude, fix.accuracy, fix.speed,
        platform::LocationSourceInformation{fix.isSimulatedBySoftware, fix.isProducedByAccessory}});
  platform::HostLocationSource::shared().deliverLocations(std::move(batch));
}

void postLocationFailure() {
  // Every host failure becomes locationUnknown, and LocationManager records any error as
  // locationServicesDisabled.
  platform::HostLocationSource::shared().deliverError(platform::LocationServiceError{
      platform::LocationServiceError::Code::locationUnknown, "The host reported a failure"});
}

void setBundleInfo(const BundleInfo& info) {
  platform::InfoDictionary dictionary;
  auto setText = [&dictionary](std::string_view key, const std::string& text) {
    // Empty text leaves the key out, so bundle lookups find nothing rather than an empty value.
    if (!text.empty())
      dictionary.set(std::string(key), text);
  };
  setText(platform::Bundle::kIdentifierKey, info.identifier);
  setText(platform::Bundle::kShortVersionKey, info.shortVersion);
  setText(platform::Bundle::kVersionKey, info.version);
  // An empty scheme list is also left out rather than stored empty.
  if (!info.queriedUrlSchemes.empty())
    dictionary.set(std::string(platform::Bundle::kQueriedUrlSchemesKey), info.queriedUrlSchemes);
  // Each call builds a new dictionary from this info alone.
  platform::setMainBundleInfoDictionary(std::move(dictionary));
}

}  // namespace zentavo::sdk
