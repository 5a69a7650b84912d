/*
 * Keeps the shared location state. create builds an instance, then start registers it as the
 * service's delegate, subscribes it to the active and resign notifications and posts a first
 * authorization check. Authorization tests and delegate callbacks all write lastLocationResult_
 * under resultMutex_. Every posted task and handler holds a weak pointer, so one that runs after
 * the instance is gone does nothing.
 */
#include "location/location_manager.hpp"

#include "util/main_queue.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include <asio/post.hpp>

#include <utility>

namespace zentavo::sdk {

namespace {

using platform::AuthorizationStatus;

// Only these two statuses allow updates; restricted, denied, undetermined and unknown values do
// not.
bool isAuthorized(AuthorizationStatus status) {
  return status == AuthorizationStatus::authorizedAlways ||
         status == AuthorizationStatus::authorizedWhenInUse;
}

// Why an application without authorization has no fix.
LocationError reasonFor(AuthorizationStatus status) {
  // Authorized statuses would also fall to the default here, but every caller tests isAuthorized
  // first.
  switch (status) {
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
      return LocationError::locationPermissionDenied;
    case AuthorizationStatus::notDetermined:
      return LocationError::locationPermissionNotDetermined;
    default:
      return LocationError::locationPermissionUnknown;
  }
}

std::mutex sharedForTestingMutex;
std::shared_ptr<LocationManager> sharedForTesting;  // guarded by sharedForTestingMutex

}  // namespace

std::shared_ptr<LocationManager> LocationManager::shared() {
  {
    std::lock_guard lock(sharedForTestingMutex);
    // Checked on every call, before the static, so a test instance wins even after the process's
    // own instance exists.
    if (sharedForTesting)
      return sharedForTesting;
  }
  // Never destroyed: its registrations and its location service live for the process.
  static auto* const instance = new std::shared_ptr<LocationManager>(create([] {
    const auto& dispatchers = core::Runtime::shared().dispatchers();
    // The location service delivers its delegate callbacks through the main queue's dispatcher.
    return Dependencies{platform::makeSystemLocationService(mainQueuePoster(dispatchers.main())),
                        defaultNotificationCenter(), dispatchers.global()};
  }()));
  return *instance;
}

std::shared_ptr<LocationManager> LocationManager::createForTesting(Dependencies dependencies) {
  return create(std::move(dependencies));
}

void LocationManager::setSharedForTesting(std::shared_ptr<LocationManager> manager) {
  std::lock_guard lock(sharedForTestingMutex);
  sharedForTesting = std::move(manager);
}

std::shared_ptr<LocationManager> LocationManager::create(Dependencies dependencies) {
  // start() must follow the shared_ptr's creation, because weak_from_this() is empty while the
  // constructor runs.
  std::shared_ptr<LocationManager> manager(new LocationManager(std::move(dependencies)));
  manager->start();
  return manager;
}

LocationManager::LocationManager(Dependencies dependencies)
    : locationManager_(std::move(dependencies.locationService)),
      notificationCenter_(std::move(dependencies.notificationCenter)),
      globalQueue_(std::move(dependencies.globalQueue)),
      lastLocationResult_(Unexpected(LocationError::locationNotAvailable)) {}

LocationManager::~LocationManager() {
  // Removes every token that start() registered; until then, the handlers only hold weak pointers.
  for (const auto& token : observers_)
    notificationCenter_->removeObserver(token);
}

void LocationManager::start() {
  std::weak_ptr<LocationManager> weakSelf = weak_from_this();
  locationManager_->setDelegate(weakSelf);
  // Hundred-metre accuracy is asked for before any updates can start.
  locationManager_->setDesiredAccuracy(platform::kLocationAccuracyHundredMeters);

  observers_.push_back(notificationCenter_->addObserver(
      platform::UIApplicationWillResignActiveNotification, [weakSelf] {
        if (auto self = weakSelf.lock())
          self->appMovedToBackground();
      }));
  observers_.push_back(notificationCenter_->addObserver(
      platform::UIApplicationDidBecomeActiveNotification, [weakSelf] {
        if (auto self = weakSelf.lock())
          self->appMovedToForeground();
      }));

  // The first check never starts updates; it only records a reason when there is no authorization.
  asio::post(globalQueue_, [weakSelf] {
    if (auto self = weakSelf.lock())
      self->checkAuthorization();
  });
}

LocationResult LocationManager::lastLocationResult() const {
  std::lock_guard lock(resultMutex_);
  return lastLocationResult_;
}

void LocationManager::setLastLocationResult(LocationResult result) {
  std::lock_guard lock(resultMutex_);
  lastLocationResult_ = std::move(result);
}

void LocationManager::requestLocationIfAuthorized() {
  asio::post(globalQueue_, [weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock())
      self->testAuthorization(/*startWhenAuthorized=*/true);
  });
}

void LocationManager::checkAuthorization() {
  testAuthorization(/*startWhenAuthorized=*/false);
}

void LocationManager::testAuthorization(bool startWhenAuthorized) {
  // A disabled services switch decides first, whatever the authorization status is.
  if (!locationManager_->locationServicesEnabled()) {
    setLastLocationResult(Unexpected(LocationError::locationServicesDisabled));
    return;
  }
  const AuthorizationStatus status = locationManager_->authorizationStatus();
  // When authorized but not asked to start, the result is left as it was.
  if (isAuthorized(status)) {
    // An earlier failure stays until the first fix.
    if (startWhenAuthorized)
      locationManager_->startUpdatingLocation();
    return;
  }
  setLastLocationResult(Unexpected(reasonFor(status)));
}

void LocationManager::appMovedToForeground() {
  requestLocationIfAuthorized();
}

void LocationManager::appMovedToBackground() {
  // The last fix stays the result while the application is inactive.
  locationManager_->stopUpdatingLocation();
}

void LocationManager::locationManagerDidUpdateLocations(
    platform::LocationService&, const std::vector<platform::LocationFix>& locations) {
  // An empty batch leaves the earlier result in place.
  if (locations.empty())
    return;
  // The last element is the newest fix; the earlier ones in the batch are dropped.
  const platform::LocationFix& newest = locations.back();
  // A fix without source information is recorded with both flags false.
  const auto source = newest.sourceInformation.value_or(platform::LocationSourceInformation{});
  setLastLocationResult(
      Location{newest.latitude, newest.longitude, newest.horizontalAccuracy, newest.speed,
               SourceInfo{source.isSimulatedBySoftware, source.isProducedByAccessory}});
}

void LocationManager::locationManagerDidFailWithError(platform::LocationService&,
                                                      const platform::LocationServiceError&) {
  // Every error is recorded as services disabled, whatever its code. The record stays until the
  // next fix or authorization result.
  setLastLocationResult(Unexpected(LocationError::locationServicesDisabled));
}

void LocationManager::locationManagerDidChangeAuthorization(platform::LocationService& service) {
  const AuthorizationStatus status = service.authorizationStatus();
  if (isAuthorized(status)) {
    // Starts updates at once on the service that reported the change, without the hop to the
    // global queue.
    service.startUpdatingLocation();
    return;
  }
  setLastLocationResult(Unexpected(reasonFor(status)));
}

}  // namespace zentavo::sdk
