#include "core/system_manager.hpp"

#include "location/location_manager.hpp"

#include <chrono>
#include <cmath>

namespace zentavo::sdk {
namespace {

// Milliseconds since 1970 by the wall clock, rounded to the nearest whole one (halves away from
// zero).
std::int64_t wallClockMillis() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const double millis = std::chrono::duration<double, std::milli>(sinceEpoch).count();
  return std::llround(millis);
}

}  // namespace

core::BaseLocation SystemManager::getLocation() {
  const LocationResult result = LocationManager::shared()->lastLocationResult();
  if (!result.has_value())
    return core::BaseLocation::empty();
  return core::BaseLocation(result->latitude, result->longitude,
                            static_cast<float>(result->accuracy), wallClockMillis(),
                            static_cast<float>(result->speed), std::string(PROVIDER));
}

}  // namespace zentavo::sdk
