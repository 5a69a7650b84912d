#pragma once
// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), byte by byte.
// Pure functions: safe on any thread.

#include <cstddef>
#include <string_view>

namespace zentavo {

// The length of the well-formed UTF-8 sequence that `text` starts with (1 to 4), or 0 when it
// starts with none (or is empty).
constexpr std::size_t wellFormedUtf8Length(std::string_view text) noexcept {
  if (text.empty())
    return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
      return 0;
  }
  return length;
}

// Whether all of `text` is well-formed UTF-8.
constexpr bool isWellFormedUtf8(std::string_view text) noexcept {
  while (!text.empty()) {
    const std::size_t length = wellFormedUtf8Length(text);
    if (length == 0)
      return false;
    text.remove_prefix(length);
  }
  return true;
}

// The code point of a well-formed sequence of `length` bytes at the start of `text`.
constexpr char32_t codePointAt(std::string_view text, std::size_t length) noexcept {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length <= 1)
    return lead;
  char32_t code = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  return code;
}

}  // namespace zentavo
