#include "backend/json/json_members.hpp"

#include <limits>

namespace zentavo::client::json_members {

std::optional<std::string> textOf(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return value.dump();
    default:
      return std::nullopt;
  }
}

std::optional<std::int32_t> int32Of(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  return std::nullopt;
}

std::optional<bool> booleanOf(const nlohmann::json& value) {
  if (value.is_boolean())
    return value.get<bool>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "true")
      return true;
    if (text == "false")
      return false;
  }
  return std::nullopt;
}

std::string describeKind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a text";
    case nlohmann::json::value_t::boolean:
      return "a Boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return int32Of(value) ? "an integer" : "an integer beyond 32 bits";
    case nlohmann::json::value_t::number_float:
      return "a number with a fraction or exponent";
    default:
      return "an unsupported value";
  }
}

MemberReader::MemberReader(const nlohmann::json& value, std::string_view serialName)
    : object_(value), serialName_(serialName) {
  if (!value.is_object())
    throw JsonDecodingError(std::string(serialName) + ": expected an object, got " +
                            describeKind(value));
}

const nlohmann::json* MemberReader::find(std::string_view key) const {
  const auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json& MemberReader::required(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr)
    throw JsonDecodingError(std::string(serialName_) + ": required member \"" + std::string(key) +
                            "\" is missing");
  return *value;
}

const nlohmann::json& MemberReader::requiredNotNull(std::string_view key) const {
  const nlohmann::json& value = required(key);
  if (value.is_null())
    fail(key, "must not be null");
  return value;
}

void MemberReader::fail(std::string_view key, const std::string& problem) const {
  throw JsonDecodingError(std::string(serialName_) + ": member \"" + std::string(key) + "\" " +
                          problem);
}

std::string MemberReader::text(std::string_view key) const {
  const nlohmann::json& value = requiredNotNull(key);
  auto text = textOf(value);
  if (!text)
    fail(key, "must be a text, got " + describeKind(value));
  return std::move(*text);
}

std::optional<std::string> MemberReader::nullableText(std::string_view key) const {
  if (required(key).is_null())
    return std::nullopt;
  return text(key);
}

std::optional<std::string> MemberReader::optionalText(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr || value->is_null())
    return std::nullopt;
  return text(key);
}

std::int32_t MemberReader::int32(std::string_view key) const {
  const nlohmann::json& value = requiredNotNull(key);
  const auto number = int32Of(value);
  if (!number)
    fail(key, "must be a 32-bit integer, got " + describeKind(value));
  return *number;
}

std::optional<std::int32_t> MemberReader::nullableInt32(std::string_view key) const {
  if (required(key).is_null())
    return std::nullopt;
  return int32(key);
}

bool MemberReader::boolean(std::string_view key) const {
  const nlohmann::json& value = requiredNotNull(key);
  const auto flag = booleanOf(value);
  if (!flag)
    fail(key, "must be a Boolean, got " + describeKind(value));
  return *flag;
}

std::map<std::string, std::string> MemberReader::optionalTextMap(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr)
    return {};
  if (value->is_null())
    fail(key, "must not be null");
  if (!value->is_object())
    fail(key, "must be an object of texts, got " + describeKind(*value));
  std::map<std::string, std::string> entries;
  for (const auto& [name, entry] : value->items()) {
    auto text = textOf(entry);
    if (!text)
      fail(key, "entry \"" + name + "\" must be a text, got " + describeKind(entry));
    entries.emplace(name, std::move(*text));
  }
  return entries;
}

}  // namespace zentavo::client::json_members
