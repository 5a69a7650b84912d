/*
 * Reads typed members out of a parsed JSON object for model decoders. Free helpers convert one
 * JsonValue to a text, a 32-bit integer or a Boolean, accepting some lenient forms, and describe a
 * value's kind for messages. MemberReader wraps one object. Each typed getter first goes through
 * required or requiredNotNull, then the matching conversion helper, and calls fail when that gives
 * nothing. Every failure throws JsonDecodingError naming the model and the key.
 */
#include "backend/json/json_members.hpp"

#include <charconv>
#include <system_error>
#include <utility>

namespace zentavo::client::json_members {

std::optional<std::string> textOf(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Text:
    case JsonValue::Kind::Number:
      // A number returns its characters as written: 1.50 gives "1.50", not a reformatted value.
      return value.characters();
    case JsonValue::Kind::Boolean:
      return value.booleanValue() ? "true" : "false";
    default:
      return std::nullopt;
  }
}

std::optional<std::int32_t> int32Of(const JsonValue& value) {
  if (value.kind() != JsonValue::Kind::Number)
    return std::nullopt;
  const std::string& characters = value.characters();
  // Any fraction or exponent is refused, even when the value is whole: "1e3" and "2.0" both give
  // nothing.
  if (characters.find_first_of(".eE") != std::string::npos)
    return std::nullopt;
  std::int32_t number = 0;
  const char* last = characters.data() + characters.size();
  const auto [end, ec] = std::from_chars(characters.data(), last, number);
  // The number must lie in range and all its characters must be consumed. For example,
  // "2147483648" fails with result_out_of_range.
  if (ec != std::errc() || end != last)
    return std::nullopt;
  return number;
}

std::optional<bool> booleanOf(const JsonValue& value) {
  if (value.kind() == JsonValue::Kind::Boolean)
    return value.booleanValue();
  // Only the exact lower-case texts match: "True" gives nothing.
  if (value.kind() == JsonValue::Kind::Text) {
    const auto& text = value.characters();
    if (text == "true")
      return true;
    if (text == "false")
      return false;
  }
  return std::nullopt;
}

std::string describeKind(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Object:
      return "an object";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::Text:
      return "a text";
    case JsonValue::Kind::Boolean:
      return "a Boolean";
    case JsonValue::Kind::Number:
      // Splits numbers by what int32Of would refuse: "3.0" is "a number with a fraction or
      // exponent", and "5000000000" is "an integer beyond 32 bits".
      if (value.characters().find_first_of(".eE") != std::string::npos)
        return "a number with a fraction or exponent";
      return int32Of(value) ? "an integer" : "an integer beyond 32 bits";
  }
  // Reached only for a kind outside the listed enumerators.
  return "an unsupported value";
}

nlohmann::ordered_json toJsonObject(const TextMap& entries) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : entries)
    object[key] = value;
  return object;
}

MemberReader::MemberReader(const JsonValue& value, std::string_view serialName)
    : object_(value), serialName_(serialName) {
  // Checking at construction lets the getters rely on object_ being an object. Every getter's
  // error then names a member rather than the whole value.
  if (!value.isObject())
    throw JsonDecodingError(std::string(serialName) + ": expected an object, got " +
                            describeKind(value));
}

const JsonValue* MemberReader::find(std::string_view key) const {
  const JsonValue::Object& members = object_.members();
  const auto it = members.find(key);
  // Points into the object's member map, so it stays valid only as long as the JsonValue does.
  return it == members.end() ? nullptr : &it->second;
}

const JsonValue& MemberReader::required(std::string_view key) const {
  const JsonValue* value = find(key);
  if (value == nullptr)
    throw JsonDecodingError(std::string(serialName_) + ": required member \"" + std::string(key) +
                            "\" is missing");
  return *value;
}

const JsonValue& MemberReader::requiredNotNull(std::string_view key) const {
  const JsonValue& value = required(key);
  // fail does not return, so only a non-null value is returned.
  if (value.isNull())
    fail(key, "must not be null");
  return value;
}

void MemberReader::fail(std::string_view key, const std::string& problem) const {
  throw JsonDecodingError(std::string(serialName_) + ": member \"" + std::string(key) + "\" " +
                          problem);
}

std::string MemberReader::text(std::string_view key) const {
  const JsonValue& value = requiredNotNull(key);
  auto text = textOf(value);
  if (!text)
    fail(key, "must be a text, got " + describeKind(value));
  return std::move(*text);
}

std::optional<std::string> MemberReader::nullableText(std::string_view key) const {
  // A missing member throws inside required, and null gives nothing. Otherwise text() looks the
  // key up again and converts the value.
  if (required(key).isNull())
    return std::nullopt;
  return text(key);
}

std::optional<std::string> MemberReader::optionalText(std::string_view key) const {
  const JsonValue* value = find(key);
  // Absent and null both give nothing, unlike optionalTextMap, which refuses null.
  if (value == nullptr || value->isNull())
    return std::nullopt;
  return text(key);
}

std::int32_t MemberReader::int32(std::string_view key) const {
  const JsonValue& value = requiredNotNull(key);
  const auto number = int32Of(value);
  if (!number)
    fail(key, "must be a 32-bit integer, got " + describeKind(value));
  return *number;
}

std::optional<std::int32_t> MemberReader::nullableInt32(std::string_view key) const {
  // Same pattern as nullableText: missing throws, null gives nothing, anything else must pass
  // int32().
  if (required(key).isNull())
    return std::nullopt;
  return int32(key);
}

bool MemberReader::boolean(std::string_view key) const {
  const JsonValue& value = requiredNotNull(key);
  const auto flag = booleanOf(value);
  if (!flag)
    fail(key, "must be a Boolean, got " + describeKind(value));
  return *flag;
}

TextMap MemberReader::optionalTextMap(std::string_view key) const {
  const JsonValue* value = find(key);
  // An absent member gives the empty map. A null member throws instead.
  if (value == nullptr)
    return {};
  if (value->isNull())
    fail(key, "must not be null");
  if (!value->isObject())
    fail(key, "must be an object of texts, got " + describeKind(*value));
  TextMap entries;
  for (const auto& [name, entry] : value->members()) {
    auto text = textOf(entry);
    // The message names both the member and the entry key, never the value.
    if (!text)
      fail(key, "entry \"" + name + "\" must be a text, got " + describeKind(entry));
    entries.insertOrAssign(name, std::move(*text));
  }
  return entries;
}

}  // namespace zentavo::client::json_members
