/*
 * Writes doubles and floats as decimal text. anyText settles NaN, infinities and signed zeros.
 * finiteText takes the shortest scientific digits from std::to_chars, splits them into a digit
 * string and an exponent, and lays them out in plain or E notation.
 */
#include "common/util/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace zentavo::core {
namespace {

// `value` is finite and not zero. std::to_chars without a precision gives the shortest digits
// that read back as the same value of that type, as "d.ddde+XX" in scientific form.
template <class T>
std::string finiteText(T value) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) {
    return "NaN";  // Unreachable: 64 characters hold any double in scientific form.
  }
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = scientific.front() == '-';
  const auto mark = scientific.find('e');
  std::string digits;
  // Drops the sign and the point: "-1.2345678e+07" gives the digits 12345678 and, below, the
  // exponent 7.
  for (const char c : scientific.substr(negative ? 1 : 0, mark - (negative ? 1 : 0))) {
    if (c != '.') {
      digits += c;
    }
  }
  const int exponent = std::atoi(std::string(scientific.substr(mark + 1)).c_str());

  std::string text = negative ? "-" : "";
  if (exponent >= -3 && exponent < 7) {
    if (exponent >= 0) {
      // In plain form, exponent e means e + 1 integer digits: "3.5e+01" gives 35, padded to
      // "35.0", and "1.25e+00" gives "1.25".
      const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integerDigits) {
        text += digits;
        text.append(integerDigits - digits.size(), '0');
        text += ".0";
      } else {
        text += digits.substr(0, integerDigits);
        text += '.';
        text += digits.substr(integerDigits);
      }
    } else {
      text += "0.";
      // Exponent -3 from "1e-03" puts two zeros before the digits: "0.001".
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += digits;
    }
  } else {
    // "1e-04" has one digit, so a 0 is added after the point: "1.0E-4".
    text += digits.front();
    text += '.';
    text += digits.size() > 1 ? digits.substr(1) : "0";
    text += 'E';
    text += std::to_string(exponent);
  }
  return text;
}

template <class T>
std::string anyText(T value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Infinity" : "Infinity";
  }
  if (value == 0) {
    // Both zeros compare equal to 0, so signbit tells them apart.
    return std::signbit(value) ? "-0.0" : "0.0";
  }
  return finiteText(value);
}

}  // namespace

std::string numberText(double value) {
  return anyText(value);
}

std::string numberText(float value) {
  return anyText(value);
}

}  // namespace zentavo::core
