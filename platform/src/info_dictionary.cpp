/*
 * Builds an InfoDictionary from a JSON object and answers typed lookups. A string stays a string,
 * an array keeps only its string elements, and any other value is stored as Other.
 */
#include "zentavo/platform/info_dictionary.hpp"

#include <nlohmann/json.hpp>

namespace zentavo::platform {

std::optional<InfoDictionary> InfoDictionary::fromJson(std::string_view json) {
  // A parse error comes back as a value, not an exception.
  const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    return std::nullopt;  // also covers a parse error, which yields a discarded value
  }
  InfoDictionary info;
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_string()) {
      info.set(key, value.get<std::string>());
    } else if (value.is_array()) {
      // For example, ["a", 1, "b"] is kept as {"a", "b"}.
      std::vector<std::string> texts;
      for (const auto& element : value) {
        if (element.is_string()) {
          texts.push_back(element.get<std::string>());
        }
      }
      info.set(key, std::move(texts));
    } else {
      // An Other value keeps the key present, but neither stringValue nor stringList returns it.
      info.set(key, Value{Other{}});
    }
  }
  return info;
}

void InfoDictionary::set(std::string key, std::string text) {
  set(std::move(key), Value{std::move(text)});
}

void InfoDictionary::set(std::string key, std::vector<std::string> texts) {
  set(std::move(key), Value{std::move(texts)});
}

void InfoDictionary::set(std::string key, Value value) {
  // A later set of the same key replaces the earlier value.
  values_.insert_or_assign(std::move(key), std::move(value));
}

void InfoDictionary::remove(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
}

std::optional<std::string> InfoDictionary::stringValue(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return std::nullopt;
  }
  // A key holding another kind of value gives nothing, as a missing key does.
  if (const auto* text = std::get_if<std::string>(&it->second)) {
    return *text;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> InfoDictionary::stringList(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return std::nullopt;
  }
  if (const auto* texts = std::get_if<std::vector<std::string>>(&it->second)) {
    return *texts;
  }
  return std::nullopt;
}

}  // namespace zentavo::platform
