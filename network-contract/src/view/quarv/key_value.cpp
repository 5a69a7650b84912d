/*
 * Implements the pair of a key and a nullable value, converting it to and from a two-member JSON
 * object and a text form. Unlike the optional fields of other records, the value is always
 * written, as JSON null when it is empty, and it is read back with nullableText.
 */
#include "view/quarv/key_value.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kKey = "k";
constexpr std::string_view kValue = "v";
}  // namespace

KeyValue::KeyValue(std::string key, std::optional<std::string> value)
    : key_(std::move(key)), value_(std::move(value)) {}

KeyValue KeyValue::copy(const Changes& changes) const {
  // With a nested optional in Changes, value_or(value_) yields the inner optional, so a set but
  // empty inner optional makes the value null.
  return KeyValue(changes.key.value_or(key_), changes.value.value_or(value_));
}

std::string KeyValue::toString() const {
  return record_support::TextForm("KeyValue").field("key", key_).field("value", value_).str();
}

KeyValue KeyValue::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return KeyValue(members.text(kKey), members.nullableText(kValue));
}

nlohmann::ordered_json KeyValue::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kKey] = key_;
  // Both branches build an ordered_json so the conditional has a single type. Writing null keeps
  // the "v" member present, which fromJson requires.
  json[kValue] = value_ ? nlohmann::ordered_json(*value_) : nlohmann::ordered_json(nullptr);
  return json;
}

std::ostream& operator<<(std::ostream& out, const KeyValue& keyValue) {
  return out << keyValue.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::KeyValue>::operator()(
    const zentavo::client::KeyValue& keyValue) const noexcept {
  return zentavo::client::record_support::hashFields(keyValue.key(), keyValue.value());
}
