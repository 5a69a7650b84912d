/*
 * Percent-encoding for form bodies and URL path segments, plus form decoding; both encoders share
 * percentEncode, which keeps unreserved ASCII bytes and writes every other byte as "%" and two
 * uppercase hexadecimal digits.
 */
#include "form_encoding.hpp"

namespace zentavo::client {
namespace {

// Explicit ranges rather than locale-dependent classification, so bytes 128 and up are always
// encoded.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void appendEncoded(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // High nibble first: byte 0x2F ("/") becomes "%2F".
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// Every byte of `text` but the unreserved ones percent-encoded; a space as "+" when `plusForSpace`.
std::string percentEncode(std::string_view text, bool plusForSpace) {
  std::string out;
  // The output is at least as long as the input, so this reservation never overshoots.
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c))
      out += static_cast<char>(c);
    else if (c == ' ' && plusForSpace)
      out += '+';
    else
      appendEncoded(out, c);
  }
  return out;
}

}  // namespace

std::string formUrlEncodeComponent(std::string_view text) {
  return percentEncode(text, true);
}

std::string percentEncodePathSegment(std::string_view text) {
  // Dots are unreserved and would pass through percentEncode unchanged, so these two segments are
  // encoded byte by byte instead.
  if (text == "." || text == "..") {
    std::string out;
    for (unsigned char c : text)
      appendEncoded(out, c);
    return out;
  }
  return percentEncode(text, false);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string formUrlDecodeComponent(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
               hexDigitValue(text[i + 2]) >= 0) {
      // Lowercase digits are accepted too: "%2f" gives 2*16+15 = 47, a "/".
      out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      // Skips the two digits just consumed.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // "&" goes only between pairs; an empty list yields an empty body.
    if (!out.empty())
      out += '&';
    out += formUrlEncodeComponent(key);
    out += '=';
    out += formUrlEncodeComponent(value);
  }
  return out;
}

}  // namespace zentavo::client
