#pragma once

// LocationService: the device's location service as one client of it sees it: whether location
// services are switched on, the application's authorization, location updates that the client
// starts and stops, and a delegate that hears of fixes, failures and authorization changes.
//
// The client owns its service (through a shared_ptr) and keeps it for as long as it wants fixes.
// Every member may be called from any thread. The delegate is held weakly; its callbacks always run
// on the main queue (through the poster the service was made with), never on the caller's thread.

#include "zentavo/platform/main_queue_poster.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::platform {

// The application's permission to use location. A status the client does not know may exist.
enum class AuthorizationStatus {
  notDetermined,
  restricted,
  denied,
  authorizedAlways,
  authorizedWhenInUse,
};

// Desired accuracy of a hundred metres.
inline constexpr double kLocationAccuracyHundredMeters = 100.0;

// Where a fix came from, when the service knows it.
struct LocationSourceInformation {
  bool isSimulatedBySoftware = false;
  bool isProducedByAccessory = false;

  bool operator==(const LocationSourceInformation&) const = default;
};

// One location fix.
struct LocationFix {
  double latitude = 0;
  double longitude = 0;
  double horizontalAccuracy = -1;  // metres; negative when the position is invalid
  double speed = -1;               // metres per second; negative when unknown
  std::optional<LocationSourceInformation> sourceInformation;

  bool operator==(const LocationFix&) const = default;
};

// Why the service could not give a fix.
struct LocationServiceError {
  enum class Code {
    locationUnknown,  // no fix for now; the service keeps trying
    denied,           // the application or the device refuses location
    network,          // the network needed for a fix failed
  };
  Code code = Code::locationUnknown;
  std::string description;

  bool operator==(const LocationServiceError&) const = default;
};

class LocationService;

// Hears what a location service has to say. Called on the main queue only.
class LocationServiceDelegate {
 public:
  virtual ~LocationServiceDelegate() = default;

  // New fixes, oldest first; never empty when it comes from a service.
  virtual void locationManagerDidUpdateLocations(LocationService& service,
                                                 const std::vector<LocationFix>& locations) = 0;
  virtual void locationManagerDidFailWithError(LocationService& service,
                                               const LocationServiceError& error) = 0;
  // The authorization or the location-services switch changed; read them from the service.
  virtual void locationManagerDidChangeAuthorization(LocationService& service) = 0;
};

class LocationService {
 public:
  virtual ~LocationService() = default;

  // Whether location services are switched on for the whole device.
  virtual bool locationServicesEnabled() const = 0;
  // The application's current authorization.
  virtual AuthorizationStatus authorizationStatus() const = 0;

  virtual void setDelegate(std::weak_ptr<LocationServiceDelegate> delegate) = 0;
  virtual void setDesiredAccuracy(double metres) = 0;

  // Fixes reach the delegate from a start until the next stop. Starting twice starts once.
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
};

// The operating system's location service for one client, delivering to the delegate through
// `postToMain`. On Linux there is no system location service the SDK can rely on: the service
// reports location services switched off until the host feeds it through HostLocationSource.
std::shared_ptr<LocationService> makeSystemLocationService(MainQueuePoster postToMain);

}  // namespace zentavo::platform
