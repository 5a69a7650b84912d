/*
 * Reads the messages locale from the environment and reduces a POSIX locale name to normalized
 * language and region codes. LinuxLocale::codes takes the first set variable in priority order and
 * passes its value to parseLocaleName. parseLocaleName drops the codeset and modifier, splits at
 * the first "_" or "-", and checks each part with the ASCII helpers below.
 */
#include "locale_linux.hpp"

#include "file_util.hpp"

#include <algorithm>

namespace zentavo::platform::detail {
namespace {

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string mapped(std::string_view text, char (*convert)(char)) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), convert);
  return result;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

LocaleCodes parseLocaleName(std::string_view name) {
  // Cutting at the first "." or "@" drops codeset and modifier, so "en_us.UTF-8@euro" becomes
  // "en_us", giving language "en" and region "US".
  name = name.substr(0, name.find_first_of(".@"));
  const auto separator = name.find_first_of("_-");
  const std::string_view language = name.substr(0, separator);
  const std::string_view region =
      separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);

  LocaleCodes codes;
  if ((language.size() == 2 || language.size() == 3) &&
      std::all_of(language.begin(), language.end(), isAsciiLetter)) {
    codes.language = mapped(language, lower);
  } else {
    return codes;  // "C", "POSIX" or not a locale name
  }
  // A region of any other shape is dropped while the language is kept, so "en_USA" gives only
  // "en".
  if (region.size() == 2 && std::all_of(region.begin(), region.end(), isAsciiLetter)) {
    codes.region = mapped(region, upper);
  } else if (region.size() == 3 && std::all_of(region.begin(), region.end(), isAsciiDigit)) {
    codes.region = std::string(region);
  }
  return codes;
}

// An empty reader is replaced by environmentValue, so the default constructor reads the process
// environment.
LinuxLocale::LinuxLocale(EnvironmentReader environment)
    : environment_(environment ? std::move(environment) : EnvironmentReader(environmentValue)) {}

LocaleCodes LinuxLocale::codes() const {
  // LC_ALL beats LC_MESSAGES, which beats LANG. The first variable with a value wins even when it
  // parses to nothing, so LC_ALL=C hides a usable LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const auto name = environment_(variable)) {
      return parseLocaleName(*name);
    }
  }
  return {};
}

}  // namespace zentavo::platform::detail
