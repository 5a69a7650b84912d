#pragma once
// ProxyValue: one value of the system proxy settings, shaped like the platform's property lists:
// a text, a number, or a dictionary. A dictionary keeps its entries in the order it lists them,
// and its keys are values too, so a key need not be a text. An immutable value: safe to share.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zentavo::platform {

class ProxyValue {
 public:
  using Dictionary = std::vector<std::pair<ProxyValue, ProxyValue>>;

  ProxyValue(std::string text) : value_(std::move(text)) {}
  ProxyValue(const char* text) : value_(std::string(text)) {}
  ProxyValue(std::int64_t number) : value_(number) {}
  ProxyValue(Dictionary dictionary) : value_(std::move(dictionary)) {}

  // The text, or null when this value is not a text.
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  // The entries, or null when this value is not a dictionary.
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

  // The value under the text key `key`; null when this is not a dictionary or has no such key.
  const ProxyValue* find(std::string_view key) const {
    if (const Dictionary* entries = dictionary()) {
      for (const auto& [entryKey, entryValue] : *entries) {
        if (const std::string* name = entryKey.text(); name != nullptr && *name == key)
          return &entryValue;
      }
    }
    return nullptr;
  }

  bool operator==(const ProxyValue&) const = default;

 private:
  std::variant<std::string, std::int64_t, Dictionary> value_;
};

}  // namespace zentavo::platform
