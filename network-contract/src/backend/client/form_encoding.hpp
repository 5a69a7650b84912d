#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::client {

// An application/x-www-form-urlencoded body: each key and value percent-encoded from its UTF-8
// bytes (letters, digits and "-._~" kept, a space written as "+"), pairs written as key=value
// and joined by "&", in the given order.
std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs);

std::string formUrlEncodeComponent(std::string_view text);

// `text` as one segment of a URL's path: its UTF-8 bytes percent-encoded but for letters, digits
// and "-._~", so that "/", "?", "#", "%", blanks, control and non-ASCII characters cannot end the
// segment or the path. A segment that is exactly "." or ".." is encoded too ("%2E", "%2E%2E"),
// since the transport would otherwise remove it, or the segment before it, from the path.
std::string percentEncodePathSegment(std::string_view text);

// A key or value of such a body as its receiver reads it: "+" is a space, "%XX" the byte XX; a
// "%" without two hexadecimal digits stays as it is.
std::string formUrlDecodeComponent(std::string_view text);

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char c);

}  // namespace zentavo::client
