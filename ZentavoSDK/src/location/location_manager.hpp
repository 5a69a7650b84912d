#pragma once

// LocationManager: follows the application's location permission and active state and keeps the
// last location fix, or the reason why there is none, in lastLocationResult(). The SDK never asks
// the user for permission: it uses location only when the host application has it.
//
// One instance per process (shared()), made on first use and never destroyed. Threads: the location
// service's delegate callbacks and the notification handlers run on the main queue; the
// authorization tests run on the global concurrent queue; lastLocationResult() may be called from
// any thread and always returns one whole value, the last one written.

#include "location/location.hpp"
#include "location/location_error.hpp"
#include "zentavo/base/result.hpp"
#include "zentavo/platform/location_service.hpp"
#include "zentavo/platform/notification_center.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zentavo::sdk {

using LocationResult = Result<Location, LocationError>;

class LocationManager final : public platform::LocationServiceDelegate,
                              public std::enable_shared_from_this<LocationManager> {
 public:
  // What an instance works with. shared() uses the system's location service delivering on the
  // SDK's main queue, the default notification center and the runtime's global concurrent queue.
  struct Dependencies {
    std::shared_ptr<platform::LocationService> locationService;
    std::shared_ptr<platform::NotificationCenter> notificationCenter;
    asio::any_io_executor globalQueue;
  };

  // The process's instance, made on the calling thread on first use.
  static std::shared_ptr<LocationManager> shared();

  // An instance of its own on the given dependencies, constructed as shared() is.
  static std::shared_ptr<LocationManager> createForTesting(Dependencies dependencies);
  // Makes shared() return `manager` (nullptr: the process's own instance again). Set it before
  // the code under test starts its threads.
  static void setSharedForTesting(std::shared_ptr<LocationManager> manager);

  ~LocationManager() override;
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  // The last fix, or why there is none; starts as locationNotAvailable.
  LocationResult lastLocationResult() const;

  // On the global queue: starts location updates when authorized, else records why not.
  void requestLocationIfAuthorized();
  // Records why there can be no fix, if there is a reason; runs on the calling thread.
  void checkAuthorization();

  // Handlers of the did-become-active and will-resign-active notifications.
  void appMovedToForeground();
  void appMovedToBackground();

  // The location service's delegate operations.
  void locationManagerDidUpdateLocations(
      platform::LocationService& service,
      const std::vector<platform::LocationFix>& locations) override;
  void locationManagerDidFailWithError(platform::LocationService& service,
                                       const platform::LocationServiceError& error) override;
  void locationManagerDidChangeAuthorization(platform::LocationService& service) override;

  // The location service, made with this instance and kept for its life.
  platform::LocationService& locationManager() const { return *locationManager_; }

 private:
  explicit LocationManager(Dependencies dependencies);
  static std::shared_ptr<LocationManager> create(Dependencies dependencies);
  // The construction steps that need the instance to be shared already.
  void start();

  // The services switch and authorization test; starts updates when authorized and asked to.
  void testAuthorization(bool startWhenAuthorized);
  void setLastLocationResult(LocationResult result);

  const std::shared_ptr<platform::LocationService> locationManager_;
  const std::shared_ptr<platform::NotificationCenter> notificationCenter_;
  const asio::any_io_executor globalQueue_;
  std::vector<platform::NotificationCenter::ObserverToken> observers_;  // set in start()

  mutable std::mutex resultMutex_;
  LocationResult lastLocationResult_;  // guarded by resultMutex_
};

}  // namespace zentavo::sdk
