/*
 * Converts between user-defaults values and their stored JSON form. parseDefaultsFile reads a
 * file's text without throwing, encodeDefaultsValue wraps a value in an object tagged by its type,
 * and decodeDefaultsValue accepts back only objects with exactly one known tag.
 */
#include "user_defaults_format.hpp"

#include "base64.hpp"

#include <cstdint>
#include <limits>
#include <string>

namespace zentavo::platform::detail {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kIntegerTag = "integer";
constexpr std::string_view kTextTag = "text";
constexpr std::string_view kDataTag = "data";

}  // namespace

Json parseDefaultsFile(std::string_view content) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // result falls back to an empty object.
  Json store = Json::parse(content, nullptr, /*allow_exceptions=*/false);
  return store.is_object() ? store : Json::object();
}

Json encodeDefaultsValue(const UserDefaults::Value& value) {
  Json entry = Json::object();
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    entry[std::string(kIntegerTag)] = *integer;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    entry[std::string(kTextTag)] = *text;
  } else {
    entry[std::string(kDataTag)] = base64Encode(std::get<UserDefaults::Data>(value));
  }
  return entry;
}

std::optional<UserDefaults::Value> decodeDefaultsValue(const Json& entry) {
  // Exactly one member is required, so an entry that holds two tags at once is refused.
  if (!entry.is_object() || entry.size() != 1) {
    return std::nullopt;
  }
  const auto only = entry.begin();
  const std::string& tag = only.key();
  const Json& member = only.value();
  if (tag == kIntegerTag) {
    // The JSON library stores non-negative integers as unsigned; one above the int64 maximum, such
    // as 9223372036854775808, is refused rather than wrapped.
    if (member.is_number_integer() && member.is_number_unsigned()) {
      const auto number = member.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(number);
      }
    } else if (member.is_number_integer()) {
      return member.get<std::int64_t>();
    }
    return std::nullopt;
  }
  if (tag == kTextTag && member.is_string()) {
    return member.get<std::string>();
  }
  if (tag == kDataTag && member.is_string()) {
    if (auto bytes = base64Decode(member.get_ref<const std::string&>())) {
      return std::move(*bytes);
    }
  }
  return std::nullopt;
}

}  // namespace zentavo::platform::detail
