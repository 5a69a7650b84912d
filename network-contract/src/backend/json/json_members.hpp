#pragma once

// Reading the members of a model's JSON object: required and optional members, null where the
// model admits it, the lenient scalar forms, and decoding errors that name the model and member.
// Internal to the client; the model readers use it.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "zentavo/base/ordered_map.hpp"
#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"
#include "zentavo/network-contract/backend/json/json_value.hpp"

namespace zentavo::client::json_members {

// The value as a text: a JSON text as it is; a number by its characters as written and a Boolean
// by its literal (what an unquoted text that looks like one reads as). Empty for null, arrays and
// objects.
std::optional<std::string> textOf(const JsonValue& value);

// The value as a 32-bit signed integer: only a JSON integer (no fraction, no exponent) within
// range.
std::optional<std::int32_t> int32Of(const JsonValue& value);

// The value as a Boolean: a JSON Boolean, or the text "true" or "false".
std::optional<bool> booleanOf(const JsonValue& value);

// Short description of a value's kind for error messages ("null", "a text", ...). Never the value
// itself: answers may carry secrets.
std::string describeKind(const JsonValue& value);

// A text map as a JSON object of texts, entries in their order.
nlohmann::ordered_json toJsonObject(const TextMap& entries);

class MemberReader {
 public:
  // Throws JsonDecodingError unless `value` is a JSON object.
  MemberReader(const JsonValue& value, std::string_view serialName);
  // The reader keeps a reference to the object: it must outlive the reader.
  MemberReader(JsonValue&& value, std::string_view serialName) = delete;

  // Required, not null.
  std::string text(std::string_view key) const;
  // Required, null accepted.
  std::optional<std::string> nullableText(std::string_view key) const;
  // Optional (absent or null give nothing).
  std::optional<std::string> optionalText(std::string_view key) const;
  // Required, not null.
  std::int32_t int32(std::string_view key) const;
  // Required, null accepted.
  std::optional<std::int32_t> nullableInt32(std::string_view key) const;
  // Required, not null.
  bool boolean(std::string_view key) const;
  // Optional, default the empty map; not null. Values are texts (lenient forms accepted); the
  // entries keep the order of the members.
  TextMap optionalTextMap(std::string_view key) const;

  // Required, not null: a list whose elements T::fromJson reads.
  template <class T>
  std::vector<T> list(std::string_view key) const {
    const JsonValue& value = requiredNotNull(key);
    if (!value.isArray())
      fail(key, "must be an array, got " + describeKind(value));
    const JsonValue::Array& array = value.elements();
    std::vector<T> elements;
    elements.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      try {
        elements.push_back(T::fromJson(array[i]));
      } catch (const JsonDecodingError& e) {
        fail(key, "element " + std::to_string(i) + " is invalid: " + e.what());
      }
    }
    return elements;
  }

  // Optional and nullable: an object that T::fromJson reads, or nothing when absent or null.
  template <class T>
  std::optional<T> optionalObject(std::string_view key) const {
    const JsonValue* value = find(key);
    if (value == nullptr || value->isNull())
      return std::nullopt;
    try {
      return T::fromJson(*value);
    } catch (const JsonDecodingError& e) {
      fail(key, std::string("is invalid: ") + e.what());
    }
  }

 private:
  const JsonValue* find(std::string_view key) const;
  const JsonValue& required(std::string_view key) const;
  const JsonValue& requiredNotNull(std::string_view key) const;
  [[noreturn]] void fail(std::string_view key, const std::string& problem) const;

  const JsonValue& object_;
  std::string_view serialName_;
};

}  // namespace zentavo::client::json_members
