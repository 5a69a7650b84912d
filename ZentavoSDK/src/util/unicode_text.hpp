#pragma once
// Unicode text operations on UTF-8 texts, with the meaning the phone's string type gives them.
// Pure functions: safe on any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zentavo::sdk {

// `utf8` lower-cased by the full Unicode case mapping of the root locale; none when `utf8` is not
// well-formed UTF-8.
std::optional<std::string> lowercased(std::string_view utf8);

// Whether `text` begins with `prefix`, compared character (grapheme cluster) by character, two
// characters being equal when they are canonically equivalent; case-sensitive. False when either
// text is not well-formed UTF-8.
bool hasCanonicalPrefix(std::string_view text, std::string_view prefix);

}  // namespace zentavo::sdk
