#pragma once

// Reading and writing of the back end's JSON bodies.
//
// Reading is lenient in exactly two ways beyond strict JSON (RFC 8259):
//  - an object key may be written without quotes;
//  - a scalar value may be written without quotes.
// An unquoted token is a maximal run of characters up to JSON whitespace, one of `{ } [ ] , : "`
// or the end of the text. It must not be empty and must not contain a control character
// (U+0000-U+001F, U+007F) or a backslash (there are no escapes outside quotes), nor start with a
// single quote. As a value, the tokens `true`, `false` and `null` are those literals, a token that
// is a JSON number is that number, and every other token is a text. Booleans given as the texts
// "true"/"false" are accepted by the model readers where a Boolean is expected, and a number or
// Boolean is accepted where a text is expected (an unquoted text that happens to look like one).
//
// Everything else strict JSON forbids is refused: comments, single-quoted texts, trailing commas,
// invalid UTF-8, bad or unpaired \u escapes, raw control characters in texts, anything after the
// top-level value, and nesting deeper than kMaxJsonDepth arrays and objects. A number too large
// for a double is refused.
//
// What is read is a JsonValue: objects keep the order of their members, and numbers keep their
// characters as written, so that a text read from an unquoted value or a number is verbatim.
//
// All functions are pure and may be called from any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"
#include "zentavo/network-contract/backend/json/json_value.hpp"

namespace zentavo::client {

// Deepest nesting of arrays and objects that the reader accepts (outside input must not be able
// to exhaust the stack).
inline constexpr std::size_t kMaxJsonDepth = 256;

// Reads one JSON value, strict or with the leniencies above. Throws JsonDecodingError, carrying
// the byte offset of the problem, for any other text.
JsonValue parseLenientJson(std::string_view text);

// Writes a body pretty-printed with an indent of four spaces, members in their stored order.
// Bytes that are not valid UTF-8 inside texts are replaced by U+FFFD: writing never throws.
std::string writeJson(const nlohmann::ordered_json& value);

// Reads a body into a model: parseLenientJson followed by T::fromJson. Throws JsonDecodingError.
template <class T>
T decodeJson(std::string_view body) {
  return T::fromJson(parseLenientJson(body));
}

}  // namespace zentavo::client
