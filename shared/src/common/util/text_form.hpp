#pragma once
// Builds the text form of a record: "ClassName(field=value, ...)" with the fields in declaration
// order; an absent optional prints as null, a map as {key=value, ...} (an ordered map in its
// order), a list as [a, b].

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/util/number_text.hpp"
#include "zentavo/base/ordered_map.hpp"
#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core::detail {

// Declared together so that each overload sees the others for nested values.
template <class T>
void appendValue(std::string& out, const T& value);
template <class T>
void appendValue(std::string& out, const std::optional<T>& value);
template <class K, class V>
void appendValue(std::string& out, const std::map<K, V>& map);
template <class K, class V>
void appendValue(std::string& out, const OrderedMap<K, V>& map);
template <class T>
void appendValue(std::string& out, const std::vector<T>& list);

template <class T>
void appendValue(std::string& out, const std::optional<T>& value) {
  if (value) {
    appendValue(out, *value);
  } else {
    out += "null";
  }
}

template <class Map>
void appendEntries(std::string& out, const Map& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) {
      out += ", ";
    }
    first = false;
    appendValue(out, key);
    out += '=';
    appendValue(out, value);
  }
  out += '}';
}

template <class K, class V>
void appendValue(std::string& out, const std::map<K, V>& map) {
  appendEntries(out, map);
}

template <class K, class V>
void appendValue(std::string& out, const OrderedMap<K, V>& map) {
  appendEntries(out, map);
}

template <class T>
void appendValue(std::string& out, const std::vector<T>& list) {
  out += '[';
  bool first = true;
  for (const auto& value : list) {
    if (!first) {
      out += ", ";
    }
    first = false;
    appendValue(out, value);
  }
  out += ']';
}

template <class T>
void appendValue(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string>) {
    out += value;
  } else if constexpr (NamedEnum<T>) {
    out += enumName(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    out += numberText(value);
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(value);
  } else {
    out += value.toString();
  }
}

class TextForm {
 public:
  explicit TextForm(std::string_view className) : text_(className) { text_ += '('; }

  template <class T>
  TextForm& field(std::string_view name, const T& value) {
    if (!first_) {
      text_ += ", ";
    }
    first_ = false;
    text_ += name;
    text_ += '=';
    appendValue(text_, value);
    return *this;
  }

  // Closes the text form; call once, last.
  std::string str() {
    text_ += ')';
    return std::move(text_);
  }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace zentavo::core::detail
