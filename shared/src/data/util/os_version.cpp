#include "data/util/os_version.hpp"

#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

#include "zentavo/platform/platform.hpp"

namespace zentavo::core {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a decimal number the way the version was always read: blanks and controls around it are
// ignored, an optional sign, digits with an optional point, an optional exponent and an optional
// type suffix (f, F, d, D). Anything else is refused.
float parseDecimalFloat(std::string_view text) {
  const auto refuse = [&]() -> float {
    throw std::invalid_argument("For input string: \"" + std::string(text) + "\"");
  };
  std::string_view rest = text;
  while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ')
    rest.remove_prefix(1);
  while (!rest.empty() && static_cast<unsigned char>(rest.back()) <= ' ')
    rest.remove_suffix(1);
  if (!rest.empty() &&
      (rest.back() == 'f' || rest.back() == 'F' || rest.back() == 'd' || rest.back() == 'D'))
    rest.remove_suffix(1);

  std::string number;
  std::size_t i = 0;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
    if (rest[i] == '-')
      number += '-';
    ++i;
  }
  std::size_t digits = 0;
  for (; i < rest.size() && isDigit(rest[i]); ++i, ++digits)
    number += rest[i];
  if (i < rest.size() && rest[i] == '.') {
    number += '.';
    for (++i; i < rest.size() && isDigit(rest[i]); ++i, ++digits)
      number += rest[i];
  }
  if (digits == 0)
    return refuse();
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
      number += rest[i++];
    std::size_t exponentDigits = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i, ++exponentDigits)
      number += rest[i];
    if (exponentDigits == 0)
      return refuse();
  }
  if (i != rest.size())
    return refuse();

  float value = 0.0F;
  const char* end = number.data() + number.size();
  auto [ptr, ec] = std::from_chars(number.data(), end, value);
  // A number beyond the range of a float is refused too; no version comes near it.
  if (ec != std::errc() || ptr != end)
    return refuse();
  return value;
}

}  // namespace

float parseOSVersion(std::string_view systemVersion) {
  // The first two parts ("17.5" of "17.5.1"), or the only one.
  std::string_view kept = systemVersion;
  const std::size_t first = systemVersion.find('.');
  if (first != std::string_view::npos) {
    const std::size_t second = systemVersion.find('.', first + 1);
    if (second != std::string_view::npos)
      kept = systemVersion.substr(0, second);
  }
  return parseDecimalFloat(kept);
}

float getOSVersion() {
  return parseOSVersion(platform::currentPlatform().deviceIdentity()->systemVersion());
}

}  // namespace zentavo::core
