// The system location service on Linux: fed by the host through HostLocationSource.

#include "zentavo/platform/host_location_source.hpp"
#include "zentavo/platform/location_service.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace zentavo::platform {

namespace {

// notDetermined is neither authorized nor refused, so it gets neither fixes nor errors.
bool isAuthorized(AuthorizationStatus status) {
  return status == AuthorizationStatus::authorizedAlways ||
         status == AuthorizationStatus::authorizedWhenInUse;
}

bool isRefused(AuthorizationStatus status) {
  return status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted;
}

// The same denied code covers both switched-off services and a refused application; only the
// description tells them apart.
LocationServiceError deniedError(std::string description) {
  return LocationServiceError{LocationServiceError::Code::denied, std::move(description)};
}

class HostFedLocationService;

}  // namespace

// Held through a shared_ptr by the source and by every service it made, so a service can still
// read the shared flags whatever the source's lifetime.
struct HostLocationSource::State {
  mutable std::mutex mutex;
  bool enabled = false;                                             // guarded by mutex
  AuthorizationStatus status = AuthorizationStatus::notDetermined;  // guarded by mutex
  // Held weakly, so the source never keeps a client's service alive; dead entries are dropped by
  // liveServices.
  std::vector<std::weak_ptr<HostFedLocationService>> services;      // guarded by mutex
  // The newest fix fed, for a service that starts updating later; a failure clears it.
  std::optional<LocationFix> newestFix;  // guarded by mutex

  // The live services, pruning the ones that are gone. Call with the mutex held.
  std::vector<std::shared_ptr<HostFedLocationService>> liveServices() {
    std::vector<std::shared_ptr<HostFedLocationService>> live;
    // A single pass both prunes the expired entries and collects the live ones, keeping
    // registration order.
    std::erase_if(services, [&live](const std::weak_ptr<HostFedLocationService>& weak) {
      auto service = weak.lock();
      if (!service)
        return true;
      live.push_back(std::move(service));
      return false;
    });
    return live;
  }
};

namespace {

// One client's service. Its own mutex guards only its own fields and is never held while it calls
// into the source or the poster.
class HostFedLocationService final : public LocationService,
                                     public std::enable_shared_from_this<HostFedLocationService> {
 public:
  HostFedLocationService(std::shared_ptr<HostLocationSource::State> source,
                         MainQueuePoster postToMain)
      : source_(std::move(source)), postToMain_(std::move(postToMain)) {}

  bool locationServicesEnabled() const override {
    std::lock_guard lock(source_->mutex);
    return source_->enabled;
  }

  AuthorizationStatus authorizationStatus() const override {
    std::lock_guard lock(source_->mutex);
    return source_->status;
  }

  void setDelegate(std::weak_ptr<LocationServiceDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }

  void setDesiredAccuracy(double metres) override {
    std::lock_guard lock(mutex_);
    desiredAccuracy_ = metres;
  }

  // The service's own mutex and the source's mutex are taken one after the other, never together.
  // Errors are reported at every call, but the cached fix is replayed only on the first call after
  // a stop.
  void startUpdatingLocation() override {
    bool started = false;
    {
      std::lock_guard lock(mutex_);
      // True only on the change from stopped to updating, so a second start does not replay the
      // newest fix again.
      started = !updating_;
      updating_ = true;
    }
    bool enabled = false;
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    std::optional<LocationFix> newest;
    {
      std::lock_guard lock(source_->mutex);
      enabled = source_->enabled;
      status = source_->status;
      newest = source_->newestFix;
    }
    // Switched-off services are checked before refusal, so with both conditions the delegate hears
    // only the switched-off error.
    if (!enabled)
      notifyError(deniedError("Location services are switched off"));
    else if (isRefused(status))
      notifyError(deniedError("The application may not use location"));
    else if (started && isAuthorized(status) && newest)
      notifyLocations({*newest});  // what the source already knows, as a fresh start gives
  }

  void stopUpdatingLocation() override {
    std::lock_guard lock(mutex_);
    updating_ = false;
  }

  // The source checks this before delivering fixes or errors, so a stopped service gets only
  // authorization changes.
  bool isUpdating() const {
    std::lock_guard lock(mutex_);
    return updating_;
  }

  void notifyAuthorizationChanged() {
    toDelegate([](LocationServiceDelegate& delegate, LocationService& service) {
      delegate.locationManagerDidChangeAuthorization(service);
    });
  }

  void notifyLocations(const std::vector<LocationFix>& locations) {
    // The fixes are captured by value because the delegate runs later on the main queue.
    toDelegate([locations](LocationServiceDelegate& delegate, LocationService& service) {
      delegate.locationManagerDidUpdateLocations(service, locations);
    });
  }

  void notifyError(LocationServiceError error) {
    toDelegate(
        [error = std::move(error)](LocationServiceDelegate& delegate, LocationService& service) {
          delegate.locationManagerDidFailWithError(service, error);
        });
  }

 private:
  // Queues `call` on the main queue for the delegate in place when it runs, if any.
  template <class Call>
  void toDelegate(Call call) {
    // Holding only a weak pointer, the queued call keeps nothing alive and does nothing once the
    // service is gone. The delegate is looked up when the call runs, not when it is posted. It is
    // called after mutex_ is released, so it may call back into setDelegate or stop without
    // deadlock.
    postToMain_([weakSelf = weak_from_this(), call = std::move(call)] {
      auto self = weakSelf.lock();
      if (!self)
        return;
      std::shared_ptr<LocationServiceDelegate> delegate;
      {
        std::lock_guard lock(self->mutex_);
        delegate = self->delegate_.lock();
      }
      if (delegate)
        call(*delegate, *self);
    });
  }

  const std::shared_ptr<HostLocationSource::State> source_;
  const MainQueuePoster postToMain_;
  mutable std::mutex mutex_;
  std::weak_ptr<LocationServiceDelegate> delegate_;  // guarded by mutex_
  double desiredAccuracy_ = 0;                       // guarded by mutex_
  bool updating_ = false;                            // guarded by mutex_
};

}  // namespace

HostLocationSource::HostLocationSource() : state_(std::make_shared<State>()) {}

HostLocationSource::~HostLocationSource() = default;

HostLocationSource& HostLocationSource::shared() {
  // Allocated once and never deleted, so it stays usable during static destruction.
  static HostLocationSource* const source = new HostLocationSource();
  return *source;
}

// Setting the value it already holds returns without notifying anyone. Notifications go out after
// the state mutex is released. Switching off first sends updating services an error and then the
// change callback; switching on sends only the change.
void HostLocationSource::setLocationServicesEnabled(bool enabled) {
  std::vector<std::shared_ptr<HostFedLocationService>> services;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->enabled == enabled)
      return;
    state_->enabled = enabled;
    services = state_->liveServices();
  }
  for (const auto& service : services) {
    if (!enabled && service->isUpdating())
      service->notifyError(deniedError("Location services are switched off"));
    service->notifyAuthorizationChanged();
  }
}

// Only a real change of status notifies, and every live service is told whether or not it is
// updating.
void HostLocationSource::setAuthorizationStatus(AuthorizationStatus status) {
  std::vector<std::shared_ptr<HostFedLocationService>> services;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status == status)
      return;
    state_->status = status;
    services = state_->liveServices();
  }
  for (const auto& service : services)
    service->notifyAuthorizationChanged();
}

// An empty batch is dropped, and so is any batch while services are off or not authorized; such
// fixes are not remembered either.
void HostLocationSource::deliverLocations(std::vector<LocationFix> locations) {
  if (locations.empty())
    return;
  std::vector<std::shared_ptr<HostFedLocationService>> services;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->enabled || !isAuthorized(state_->status))
      return;
    // The last fix of the batch is kept as the newest one, for services that start later.
    state_->newestFix = locations.back();
    services = state_->liveServices();
  }
  for (const auto& service : services)
    if (service->isUpdating())
      service->notifyLocations(locations);
}

// Errors are dropped under the same conditions as fixes. Otherwise they clear the remembered fix,
// so a later start does not replay a fix from before the failure.
void HostLocationSource::deliverError(LocationServiceError error) {
  std::vector<std::shared_ptr<HostFedLocationService>> services;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->enabled || !isAuthorized(state_->status))
      return;
    state_->newestFix.reset();
    services = state_->liveServices();
  }
  for (const auto& service : services)
    if (service->isUpdating())
      service->notifyError(error);
}

bool HostLocationSource::locationServicesEnabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

AuthorizationStatus HostLocationSource::authorizationStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::shared_ptr<LocationService> HostLocationSource::makeLocationService(
    MainQueuePoster postToMain) {
  auto service = std::make_shared<HostFedLocationService>(state_, std::move(postToMain));
  std::lock_guard lock(state_->mutex);
  // Pruning before each registration keeps the list from growing with services that are gone.
  state_->liveServices();  // prunes services that are gone
  state_->services.push_back(service);
  return service;
}

// Every system service is backed by the one shared source, so the host's changes reach them all.
std::shared_ptr<LocationService> makeSystemLocationService(MainQueuePoster postToMain) {
  return HostLocationSource::shared().makeLocationService(std::move(postToMain));
}

}  // namespace zentavo::platform
