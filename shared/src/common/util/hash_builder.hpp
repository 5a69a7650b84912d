/*
 * Folds field hashes into one running seed through mix, so the result depends on the order of the
 * add calls; optionals, maps and vectors recurse into add for their contents.
 */
#pragma once
// Combines the hashes of a record's fields in declaration order. Floating-point fields hash by
// their bit patterns, matching records that compare them by bit pattern.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace zentavo::core::detail {

class HashBuilder {
 public:
  template <class T>
  HashBuilder& add(const T& value) {
    if constexpr (std::is_same_v<T, double>) {
      // Hashing the bit pattern makes 0.0 and -0.0 hash differently, while NaNs with the same
      // pattern hash alike.
      mix(std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(value)));
    } else if constexpr (std::is_same_v<T, float>) {
      mix(std::hash<std::uint32_t>{}(std::bit_cast<std::uint32_t>(value)));
    } else {
      mix(std::hash<T>{}(value));
    }
    return *this;
  }

  template <class T>
  HashBuilder& add(const std::optional<T>& value) {
    mix(value.has_value() ? 1 : 0);
    if (value) {
      add(*value);
    }
    return *this;
  }

  template <class K, class V>
  HashBuilder& add(const std::map<K, V>& map) {
    // The size goes in first so that nested lists keep their boundaries: [[1],[2]] mixes 2, 1,
    // h(1), 1, h(2), while [[1,2]] mixes 1, 2, h(1), h(2).
    mix(map.size());
    for (const auto& [key, value] : map) {
      add(key);
      add(value);
    }
    return *this;
  }

  template <class T>
  HashBuilder& add(const std::vector<T>& list) {
    mix(list.size());
    for (const auto& value : list) {
      add(value);
    }
    return *this;
  }

  std::size_t value() const { return seed_; }

 private:
  void mix(std::size_t hash) {
    seed_ ^= hash + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2);
  }

  std::size_t seed_ = 0;
};

}  // namespace zentavo::core::detail
