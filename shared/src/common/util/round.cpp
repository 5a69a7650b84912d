#include "common/util/round.hpp"

#include <cmath>

namespace zentavo::core {
namespace {

// Nearest whole number, ties to the even one, the sign of a zero kept.
double roundHalfEven(double value) {
  const double whole = std::trunc(value);
  const double fraction = value - whole;  // Exact for every finite double.
  if (std::fabs(fraction) != 0.5) {
    return std::round(value);
  }
  // A tie: `whole` is the candidate towards zero; keep it when it is even.
  return std::fmod(whole, 2.0) == 0.0 ? whole : whole + std::copysign(1.0, value);
}

}  // namespace

double round(double value, std::int32_t decimals) {
  double multiplier = 1.0;
  // Once infinite the multiplier stays infinite: stop there rather than loop up to 2^31 times.
  for (std::int32_t i = 0; i < decimals && !std::isinf(multiplier); ++i) {
    multiplier *= 10.0;
  }
  return roundHalfEven(value * multiplier) / multiplier;
}

}  // namespace zentavo::core
