/*
 * Turns each LocationError case into its own name as text, the raw value it shares with the
 * SDKError case of that name.
 */
#include "location/location_error.hpp"

namespace zentavo::sdk {

std::string_view rawValue(LocationError error) {
  switch (error) {
    case LocationError::locationPermissionUnknown:
      return "locationPermissionUnknown";
    case LocationError::locationPermissionNotDetermined:
      return "locationPermissionNotDetermined";
    case LocationError::locationPermissionDenied:
      return "locationPermissionDenied";
    case LocationError::locationServicesDisabled:
      return "locationServicesDisabled";
    case LocationError::locationNotAvailable:
      return "locationNotAvailable";
  }
  // Reached only by a value outside the enumeration, which is reported as the unknown-permission
  // case.
  return "locationPermissionUnknown";
}

}  // namespace zentavo::sdk
