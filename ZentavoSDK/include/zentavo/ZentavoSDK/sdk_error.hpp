#pragma once

// SDKError: why a check completion received no Action. Each case has a raw text equal to its
// name; two errors are equal when their raw texts are.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zentavo::sdk {

enum class SDKError {
  networkConnection,
  serverError,
  locationPermissionUnknown,
  locationPermissionNotDetermined,
  locationPermissionDenied,
  locationServicesDisabled,
  locationNotAvailable,
  notInitialized,
  unknownError,
  unknownApiError,
  noActiveApiKey,
  noRecipeFoundFailure,
  noChecksAvailableFailure,
  emptyCheckConfigurationFailure,
  cannotNavigateToProcMapsFailure,
};

namespace detail {
inline constexpr std::array<std::string_view, 15> kSDKErrorRawValues{
    "networkConnection",
    "serverError",
    "locationPermissionUnknown",
    "locationPermissionNotDetermined",
    "locationPermissionDenied",
    "locationServicesDisabled",
    "locationNotAvailable",
    "notInitialized",
    "unknownError",
    "unknownApiError",
    "noActiveApiKey",
    "noRecipeFoundFailure",
    "noChecksAvailableFailure",
    "emptyCheckConfigurationFailure",
    "cannotNavigateToProcMapsFailure",
};
}  // namespace detail

// The case's raw text.
constexpr std::string_view rawValue(SDKError error) {
  return detail::kSDKErrorRawValues[static_cast<std::size_t>(error)];
}

// The case whose raw text is exactly `rawValue` (letter case counts), or nothing.
constexpr std::optional<SDKError> sdkErrorFromRawValue(std::string_view rawValue) {
  for (std::size_t i = 0; i < detail::kSDKErrorRawValues.size(); ++i) {
    if (detail::kSDKErrorRawValues[i] == rawValue)
      return static_cast<SDKError>(i);
  }
  return std::nullopt;
}

}  // namespace zentavo::sdk
