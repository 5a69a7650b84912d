/*
 * Encodes bytes as padded base64 and decodes only text in exactly that form, so decoding an
 * encoding gives back the same bytes. sextet maps a character to its 6-bit value, or -1 for any
 * other character. Each group of four characters carries 24 bits, which hold up to three bytes.
 */
#include "base64.hpp"

namespace zentavo::platform::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Each started 3-byte group takes four characters: 5 bytes reserve (5+2)/3*4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, which are cut into four 6-bit indices, highest first.
    const unsigned value = unsigned{bytes[i]} << 16 | unsigned{bytes[i + 1]} << 8 | bytes[i + 2];
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    text += kAlphabet[(value >> 6) & 63];
    text += kAlphabet[value & 63];
  }
  // One or two bytes remain. For the single byte 0x4D, value is 0x4D0000, the indices are 19 and
  // 16, and the text is "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned value = unsigned{bytes[i]} << 16;
    if (rest == 2) {
      value |= unsigned{bytes[i + 1]} << 8;
    }
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    text += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  // A length that is not a multiple of 4 is rejected, which also rejects unpadded text.
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::size_t padding = 0;
    if (last) {
      // Only the last group may have padding; an "=" anywhere else reaches sextet and fails.
      padding = text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
    }
    unsigned value = 0;
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      const int bits = sextet(text[i + j]);
      if (bits < 0) {
        return std::nullopt;
      }
      value = value << 6 | static_cast<unsigned>(bits);
    }
    // Realigns a short group to 24 bits: "TQ" gives 19<<6|16 = 1232, shifted by 12 to 0x4D0000.
    value <<= 6 * padding;
    // Bits below the last whole byte must be zero, so that every byte string has one text.
    if ((padding == 1 && (value & 0xFF) != 0) || (padding == 2 && (value & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    // A group yields 3 bytes minus its padding count.
    bytes.push_back(static_cast<std::uint8_t>(value >> 16));
    if (padding < 2) {
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    if (padding < 1) {
      bytes.push_back(static_cast<std::uint8_t>(value));
    }
  }
  return bytes;
}

}  // namespace zentavo::platform::detail
