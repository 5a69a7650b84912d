#pragma once
// Numbers for the JSON forms of the models. JSON has no NaN or infinity: such a number is refused
// with std::domain_error rather than written as null. A float is written with its own shortest
// digits (0.1F as 0.1), not with the digits of its widening to double.

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentavo::core::detail {

inline void requireFinite(double value, std::string_view key) {
  if (!std::isfinite(value)) {
    throw std::domain_error("Cannot write the non-finite number of \"" + std::string(key) +
                            "\" as JSON");
  }
}

inline double jsonNumber(double value, std::string_view key) {
  requireFinite(value, key);
  return value;
}

inline double jsonNumber(float value, std::string_view key) {
  requireFinite(value, key);
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double widened = value;
  std::from_chars(buffer, written.ptr, widened);
  return widened;
}

}  // namespace zentavo::core::detail
