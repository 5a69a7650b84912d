/*
 * Supplies the header-only helpers behind every record's toString and std::hash. The textOf
 * overloads turn strings, int32 values, records, optionals, vectors and TextMap into text, and the
 * hashOf overloads fold fields into one size_t through hashCombine. TextForm collects name=value
 * pairs, and str() closes the parenthesis. Overload resolution picks the matching textOf or hashOf
 * for each field type, so nested records and lists format and hash recursively.
 */
#pragma once

// Hashing and text forms shared by the client's records. Internal to the client.
//
// Text form: "Name(field=value, field=value)", a null field as null, lists as "[a, b]" and maps
// as "{key=value, key=value}" in their order. A map hashes independently of its order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentavo/base/ordered_map.hpp"

namespace zentavo::client::record_support {

inline void hashCombine(std::size_t& seed, std::size_t value) {
  // Mixes value into seed using a fixed constant and shifted copies of seed, so the result depends
  // on the order in which values are combined.
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashOf(const T& value) {
  return std::hash<T>{}(value);
}

template <class T>
std::size_t hashOf(const std::optional<T>& value) {
  // The + 1 keeps a present value whose hash is 0 apart from an empty optional: the value hashes
  // as 1, the empty optional as 0.
  return value ? hashOf(*value) + 1 : 0;
}

template <class T>
std::size_t hashOf(const std::vector<T>& values) {
  // Seeding with the size lets lengths differ before any element is combined: an empty list hashes
  // as 0, and a one-element list starts from 1.
  std::size_t seed = values.size();
  for (const auto& value : values)
    hashCombine(seed, hashOf(value));
  return seed;
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields) {
  std::size_t seed = 0;
  (hashCombine(seed, hashOf(fields)), ...);
  return seed;
}

inline std::string textOf(const std::string& value) {
  return value;
}

inline std::string textOf(std::int32_t value) {
  return std::to_string(value);
}

// The trailing return type removes this overload for types without a toString() member, so only
// records print through their own form.
template <class T>
auto textOf(const T& record) -> decltype(record.toString()) {
  return record.toString();
}

template <class T>
std::string textOf(const std::optional<T>& value) {
  return value ? textOf(*value) : std::string("null");
}

template <class T>
std::string textOf(const std::vector<T>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      out += ", ";
    out += textOf(values[i]);
  }
  return out + "]";
}

inline std::string textOf(const TextMap& entries) {
  std::string out = "{";
  bool first = true;
  // Entries print in the map's iteration order, and each key and value is written as is, without
  // quoting.
  for (const auto& [key, value] : entries) {
    if (!first)
      out += ", ";
    first = false;
    out += key + "=" + value;
  }
  return out + "}";
}

// Builds "Name(a=1, b=2)".
class TextForm {
 public:
  // text_ starts as "Name(", and str() appends ")" to a copy, so str() can be called more than
  // once.
  explicit TextForm(std::string_view name) : text_(name) { text_ += '('; }

  template <class T>
  TextForm& field(std::string_view name, const T& value) {
    return rawField(name, textOf(value));
  }

  TextForm& rawField(std::string_view name, const std::string& text) {
    if (!first_)
      text_ += ", ";
    // first_ drops the separator before the first field: fields x=3 and y=4 give "Name(x=3, y=4)".
    first_ = false;
    text_ += name;
    text_ += '=';
    text_ += text;
    return *this;
  }

  std::string str() const { return text_ + ')'; }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace zentavo::client::record_support
