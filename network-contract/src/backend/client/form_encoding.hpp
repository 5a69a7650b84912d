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

// A key or value of such a body as its receiver reads it: "+" is a space, "%XX" the byte XX; a
// "%" without two hexadecimal digits stays as it is.
std::string formUrlDecodeComponent(std::string_view text);

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char c);

}  // namespace zentavo::client
