#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zentavo::client {

class JsonValue;

// One device parameter of the registration body: {"k": key, "v": value}. An immutable value.
class KeyValue {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.KeyValue";

  // Fields that copy() replaces; an unset member keeps the field. For a nullable field, a set
  // member holding an empty optional makes the field null.
  struct Changes {
    std::optional<std::string> key{};
    std::optional<std::optional<std::string>> value{};
  };

  KeyValue(std::string key, std::optional<std::string> value);

  const std::string& key() const noexcept { return key_; }
  const std::optional<std::string>& value() const noexcept { return value_; }

  KeyValue copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "k" (text) and "v" (text or null); both required. Throws JsonDecodingError.
  static KeyValue fromJson(const JsonValue& json);
  // Writes "k", then "v" (JSON null for a null value).
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const KeyValue&, const KeyValue&) = default;

 private:
  std::string key_;
  std::optional<std::string> value_;
};

std::ostream& operator<<(std::ostream& out, const KeyValue& keyValue);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::KeyValue> {
  std::size_t operator()(const zentavo::client::KeyValue& keyValue) const noexcept;
};
