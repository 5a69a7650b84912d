#pragma once

// InfoDictionary: the values of an application bundle's information dictionary, as the SDK reads
// them: a key holds a text, a list of texts, or something else (a number, a Boolean, an object),
// which reads as missing wherever a text or a list is asked for. A plain value: copy it freely.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zentavo::platform {

class InfoDictionary {
 public:
  // A value that is neither a text nor a list of texts.
  struct Other {
    bool operator==(const Other&) const = default;
  };
  using Value = std::variant<Other, std::string, std::vector<std::string>>;

  InfoDictionary() = default;

  // Reads a JSON object. Texts stay texts; an array becomes the list of its text elements (other
  // elements are skipped); every other JSON value is kept as Other. Returns nothing when the text
  // is not a JSON object.
  static std::optional<InfoDictionary> fromJson(std::string_view json);

  void set(std::string key, std::string text);
  void set(std::string key, std::vector<std::string> texts);
  void set(std::string key, Value value);
  void remove(std::string_view key);

  bool contains(std::string_view key) const { return values_.find(key) != values_.end(); }
  bool empty() const { return values_.empty(); }
  // The text under key, or nothing when the key is absent or its value is not a text.
  std::optional<std::string> stringValue(std::string_view key) const;
  // The list under key, or nothing when the key is absent or its value is not a list.
  std::optional<std::vector<std::string>> stringList(std::string_view key) const;

  bool operator==(const InfoDictionary&) const = default;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace zentavo::platform
