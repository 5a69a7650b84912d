#pragma once

// LocationError: why the SDK has no location fix. Each case has an SDKError case of the same name
// whose raw text is that name.

#include <string_view>

namespace zentavo::sdk {

enum class LocationError {
  locationPermissionUnknown,
  locationPermissionNotDetermined,
  locationPermissionDenied,
  locationServicesDisabled,
  locationNotAvailable,
};

// The case's name, which is also the raw text of the SDKError case of the same name.
std::string_view rawValue(LocationError error);

}  // namespace zentavo::sdk
