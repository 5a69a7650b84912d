#pragma once

// FakeLocationService: a location service that the test drives. The test sets the location-services
// switch and the authorization, and makes the service call its delegate (on the main queue, through
// the poster it was made with) with fixes, failures and authorization changes, whether or not
// updates run. It records what its client asked of it. Safe to use from any thread.

#include "zentavo/platform/location_service.hpp"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zentavo::platform::testing {

class FakeLocationService final : public LocationService,
                                  public std::enable_shared_from_this<FakeLocationService> {
 public:
  explicit FakeLocationService(MainQueuePoster postToMain) : postToMain_(std::move(postToMain)) {}

  bool locationServicesEnabled() const override {
    std::lock_guard lock(mutex_);
    return enabled_;
  }
  AuthorizationStatus authorizationStatus() const override {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void setDelegate(std::weak_ptr<LocationServiceDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  void setDesiredAccuracy(double metres) override {
    std::lock_guard lock(mutex_);
    desiredAccuracy_ = metres;
  }
  void startUpdatingLocation() override {
    std::lock_guard lock(mutex_);
    updating_ = true;
    ++starts_;
  }
  void stopUpdatingLocation() override {
    std::lock_guard lock(mutex_);
    updating_ = false;
    ++stops_;
  }

  // State, set quietly (no callback), as it stands before the client looks.
  void setLocationServicesEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
  }
  void setAuthorizationStatus(AuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }

  // Sets the authorization and tells the delegate.
  void changeAuthorization(AuthorizationStatus status) {
    setAuthorizationStatus(status);
    toDelegate([](LocationServiceDelegate& delegate, LocationService& service) {
      delegate.locationManagerDidChangeAuthorization(service);
    });
  }
  void deliverLocations(std::vector<LocationFix> locations) {
    toDelegate([locations = std::move(locations)](LocationServiceDelegate& delegate,
                                                  LocationService& service) {
      delegate.locationManagerDidUpdateLocations(service, locations);
    });
  }
  void failWithError(LocationServiceError error) {
    toDelegate(
        [error = std::move(error)](LocationServiceDelegate& delegate, LocationService& service) {
          delegate.locationManagerDidFailWithError(service, error);
        });
  }

  // What the client asked.
  bool hasDelegate() const {
    std::lock_guard lock(mutex_);
    return !delegate_.expired();
  }
  double desiredAccuracy() const {
    std::lock_guard lock(mutex_);
    return desiredAccuracy_;
  }
  bool isUpdating() const {
    std::lock_guard lock(mutex_);
    return updating_;
  }
  int startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
  }
  int stopCount() const {
    std::lock_guard lock(mutex_);
    return stops_;
  }

 private:
  template <class Call>
  void toDelegate(Call call) {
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

  const MainQueuePoster postToMain_;
  mutable std::mutex mutex_;
  bool enabled_ = true;                                              // guarded by mutex_
  AuthorizationStatus status_ = AuthorizationStatus::notDetermined;  // guarded by mutex_
  std::weak_ptr<LocationServiceDelegate> delegate_;                  // guarded by mutex_
  double desiredAccuracy_ = 0;                                       // guarded by mutex_
  bool updating_ = false;                                            // guarded by mutex_
  int starts_ = 0;                                                   // guarded by mutex_
  int stops_ = 0;                                                    // guarded by mutex_
};

}  // namespace zentavo::platform::testing
