#pragma once

// ASCII character rules for protocol text (URL schemes, header names, MIME types, identifiers
// read from files). They hold under every C locale the host may set: <cctype> follows it, and
// under tr_TR.UTF-8 std::tolower('I') stays 'I'. Bytes outside ASCII are left as they are.

#include <algorithm>
#include <string>
#include <string_view>

namespace zentavo {

constexpr bool isAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool isAsciiAlpha(char c) {
  return isAsciiUpper(c) || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// The C locale's white space: blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr char asciiLower(char c) {
  return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLowercased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
  return lower;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

}  // namespace zentavo
