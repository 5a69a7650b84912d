/*
 * Checks a URL text and pulls out its scheme in lower case, keeping the whole text as given.
 * Parsing fails on empty text, on any character outside the URL set, on a malformed percent
 * escape, or on a scheme that does not start with a letter or holds anything but letters, digits,
 * "+", "-" and ".". Text with no scheme part gives an empty scheme.
 */
#include "zentavo/platform/url.hpp"

#include "zentavo/base/ascii.hpp"

#include <string_view>

namespace zentavo::platform {
namespace {

bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved and reserved characters: everything a URL may hold outside a percent escape.
bool isUrlCharacter(char c) {
  static constexpr std::string_view kPunctuation = "-._~:/?#[]@!$&'()*+,;=";
  return isAsciiAlpha(c) || isAsciiDigit(c) || kPunctuation.find(c) != std::string_view::npos;
}

bool isSchemeCharacter(char c) {
  return isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Two hex digits must follow the percent sign: for "%4" at the end, i + 2 equals the size
      // and parsing fails; otherwise i skips past both digits.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return std::nullopt;
      }
      i += 2;
    } else if (!isUrlCharacter(text[i])) {
      return std::nullopt;
    }
  }

  // A colon before the first "/", "?" or "#" ends a scheme; a relative reference cannot hold one
  // there.
  std::string scheme;
  const std::size_t colon = text.find(':');
  const std::size_t pathStart = text.find_first_of("/?#");
  if (colon != std::string_view::npos &&
      (pathStart == std::string_view::npos || colon < pathStart)) {
    const std::string_view candidate = text.substr(0, colon);
    if (candidate.empty() || !isAsciiAlpha(candidate.front())) {
      return std::nullopt;
    }
    for (const char c : candidate) {
      if (!isSchemeCharacter(c)) {
        return std::nullopt;
      }
      scheme.push_back(asciiLower(c));
    }
  }
  return Url(std::string(text), std::move(scheme));
}

}  // namespace zentavo::platform
