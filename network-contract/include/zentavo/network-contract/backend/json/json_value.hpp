#pragma once

// JsonValue: one value as the lenient reader read it from an answer. Objects keep the order of
// their members (a repeated key keeps its first position and its last value), and every scalar
// keeps its characters: a number is held as written ("1.50", "1e3", "-0" and a 30-digit integer
// stay what they are), so that a text member that holds an unquoted value or a number reads as
// exactly what the back end wrote. Number members take the number that the characters stand for.
//
// An immutable value; copies share arrays and objects. Safe to read from any thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zentavo/base/ordered_map.hpp"

namespace zentavo::client {

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = OrderedMap<std::string, JsonValue>;
  enum class Kind { Null, Boolean, Number, Text, Array, Object };

  // Null.
  JsonValue() = default;
  static JsonValue boolean(bool value);
  // `characters` must be a number by the JSON grammar.
  static JsonValue number(std::string characters);
  static JsonValue text(std::string value);
  static JsonValue array(Array elements);
  static JsonValue object(Object members);

  Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
  bool isNull() const noexcept { return kind() == Kind::Null; }
  bool isArray() const noexcept { return kind() == Kind::Array; }
  bool isObject() const noexcept { return kind() == Kind::Object; }

  // A Boolean's value; false for every other kind.
  bool booleanValue() const noexcept;
  // A number's characters as written, or a text's decoded characters; empty for other kinds.
  const std::string& characters() const noexcept;
  // An array's elements, an object's members; empty for other kinds.
  const Array& elements() const noexcept;
  const Object& members() const noexcept;

  // The value as a strict reader reads the same JSON: numbers become 64-bit integers where they
  // are whole and fit, doubles otherwise; a repeated member keeps its last value.
  nlohmann::json toStrictJson() const;

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  struct NumberCharacters {
    std::string characters;
  };
  using Storage = std::variant<std::nullptr_t, bool, NumberCharacters, std::string,
                               std::shared_ptr<const Array>, std::shared_ptr<const Object>>;
  explicit JsonValue(Storage value) : value_(std::move(value)) {}

  Storage value_ = nullptr;
};

// The number that JSON number characters stand for, as a strict reader reads them: a signed
// 64-bit integer, an unsigned one above that range, else a double (one too small for a double is a
// zero of its sign). Nothing when the number is beyond a double's range.
std::optional<nlohmann::json> strictNumber(std::string_view characters);

}  // namespace zentavo::client
