#pragma once
// Digests of texts. Safe to call from any thread.

#include <string>
#include <string_view>

namespace zentavo::core {

// BLAKE2b-512 (64-byte output, no key) of the text's bytes as 128 lower-case hex digits. Throws
// std::runtime_error when the digest is unavailable.
std::string blake2b512Hex(std::string_view text);

}  // namespace zentavo::core
