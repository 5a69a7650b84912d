#pragma once

// HostLocationSource: on a system without a location service of its own, the host application
// plays the device's location service: it switches location services on or off, sets the
// application's authorization, and feeds fixes and failures. Every system location service made
// from the source (makeSystemLocationService() uses shared()) hears of it:
//
// - a change of the switch or of the authorization calls every delegate's authorization callback;
// - fixes and failures reach the services that are updating, only while location services are on
//   and the application is authorized;
// - the newest fix fed reaches a service when it starts updating (as a fresh start of the phone's
//   location updates gives the last known position), until a failure is fed;
// - a service that starts updating while location services are off or the application is denied
//   or restricted, and every updating service when location services are switched off, gets the
//   failure `denied`.
//
// It starts with location services off and the authorization not determined. Every member may be
// called from any thread; delegates hear of it on their main queue.

#include "zentavo/platform/location_service.hpp"
#include "zentavo/platform/main_queue_poster.hpp"

#include <memory>
#include <vector>

namespace zentavo::platform {

class HostLocationSource {
 public:
  HostLocationSource();
  ~HostLocationSource();
  HostLocationSource(const HostLocationSource&) = delete;
  HostLocationSource& operator=(const HostLocationSource&) = delete;

  // The process's source, behind the system location services; never destroyed.
  static HostLocationSource& shared();

  void setLocationServicesEnabled(bool enabled);
  void setAuthorizationStatus(AuthorizationStatus status);
  // Delivers a batch of fixes, oldest first; an empty batch is ignored.
  void deliverLocations(std::vector<LocationFix> locations);
  void deliverError(LocationServiceError error);

  bool locationServicesEnabled() const;
  AuthorizationStatus authorizationStatus() const;

  // A location service fed by this source; the source keeps no service alive.
  std::shared_ptr<LocationService> makeLocationService(MainQueuePoster postToMain);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zentavo::platform
