#pragma once

// Standard base64 (RFC 4648, with "=" padding) for the bytes that the Linux stand-ins keep in
// text files. Pure functions: safe on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::platform::detail {

std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// The bytes of a padded base64 text; nothing when the text is not exactly that (a character
// outside the alphabet, white space, a missing or misplaced "=", or bits left over in the last
// character).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace zentavo::platform::detail
