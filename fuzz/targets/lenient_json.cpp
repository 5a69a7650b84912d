// Fuzz target: the lenient JSON reader (parseLenientJson).
//
// Besides not crashing, it checks that
//  - a refusal carries the offset of the problem, within the text;
//  - what it reads is nested no deeper than the limit and holds only valid UTF-8 (a strict writer
//    writes it), and that strict form reads back as the same value;
//  - every number keeps its characters as written: they are a JSON number found in the text;
//  - strict JSON reads as a strict reader (nlohmann's) reads it. Left out: texts with a byte order
//    mark, which that reader skips, and with a NUL byte, where it stops reading; and nesting
//    beyond the limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"
#include "zentavo/network-contract/backend/json/json_value.hpp"
#include "zentavo/network-contract/backend/json/lenient_json.hpp"

namespace {

using zentavo::fuzz::propertyBroken;
using zentavo::fuzz::require;

// True when no array or object in `value` is nested deeper than `limit` (the top-level container
// counts as depth 1). The walk stops below `limit`, so it is bounded whatever the input.
bool nestedAtMost(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_array() && !value.is_object())
    return true;
  if (limit == 0)
    return false;
  for (const auto& element : value) {
    if (!nestedAtMost(element, limit - 1))
      return false;
  }
  return true;
}

// True when every number in `value` holds characters that occur in `text` and read as a number.
// The walk follows the depth of a value already read, which the reader bounds.
bool numbersAsWritten(const zentavo::client::JsonValue& value, std::string_view text) {
  using Kind = zentavo::client::JsonValue::Kind;
  switch (value.kind()) {
    case Kind::Number:
      return !value.characters().empty() &&
             text.find(value.characters()) != std::string_view::npos &&
             zentavo::client::strictNumber(value.characters()).has_value();
    case Kind::Array:
      for (const auto& element : value.elements()) {
        if (!numbersAsWritten(element, text))
          return false;
      }
      return true;
    case Kind::Object:
      for (const auto& [key, member] : value.members()) {
        if (!numbersAsWritten(member, text))
          return false;
      }
      return true;
    default:
      return true;
  }
}

// True when the strict reference reader reads `text` as strict JSON would.
bool referenceReadsAsStrictJson(std::string_view text) {
  return text.substr(0, 3) != "\xEF\xBB\xBF" && text.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zentavo::client::JsonDecodingError;
  using zentavo::client::kMaxJsonDepth;
  using zentavo::client::parseLenientJson;
  const std::string_view text = zentavo::fuzz::textOf(data, size);

  std::optional<nlohmann::json> lenient;
  try {
    const zentavo::client::JsonValue value = parseLenientJson(text);
    require(numbersAsWritten(value, text), "a number keeps its characters as written");
    lenient = value.toStrictJson();
  } catch (const JsonDecodingError& e) {
    require(e.offset().has_value() && *e.offset() <= text.size(),
            "a refusal carries an offset within the text");
  }

  if (lenient) {
    require(nestedAtMost(*lenient, kMaxJsonDepth), "a value read is within the depth limit");
    std::string strict;
    try {
      strict = lenient->dump();
    } catch (const nlohmann::json::exception&) {
      propertyBroken("a value read holds only valid UTF-8");
    }
    try {
      require(parseLenientJson(strict).toStrictJson() == *lenient,
              "the strict form reads back as the same value");
    } catch (const JsonDecodingError&) {
      propertyBroken("the strict form of a value read is accepted");
    }
  }

  const nlohmann::json expected = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!expected.is_discarded() && referenceReadsAsStrictJson(text) &&
      nestedAtMost(expected, kMaxJsonDepth)) {
    require(lenient.has_value(), "strict JSON within the depth limit is accepted");
    require(*lenient == expected, "strict JSON reads as a strict reader reads it");
  }
  return 0;
}
