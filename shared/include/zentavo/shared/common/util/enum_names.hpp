#pragma once
// Names of the core's enumerations: the text form of an entry is its name, entries are looked up
// by their exact name, and every enumeration lists its entries in declaration order.
//
// An enumeration joins in by specialising EnumNames with its names in declaration order; its
// entries must be numbered 0, 1, 2, ... (the default for an enum class without initialisers).
// Everything here is immutable and may be used from any thread.

#include <array>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace zentavo::core {

// Specialised by each enumeration: `static constexpr std::array<std::string_view, N> names`.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

template <NamedEnum E>
inline constexpr std::size_t enumCount = EnumNames<E>::names.size();

// Every entry of E, in declaration order.
template <NamedEnum E>
const std::array<E, enumCount<E>>& enumEntries() {
  static constexpr std::array<E, enumCount<E>> entries = [] {
    std::array<E, enumCount<E>> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
      all[i] = static_cast<E>(i);
    }
    return all;
  }();
  return entries;
}

// The entry's name; the empty text for a value outside the enumeration.
template <NamedEnum E>
constexpr std::string_view enumName(E value) {
  const auto index = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
  return index < enumCount<E> ? EnumNames<E>::names[index] : std::string_view{};
}

// The entry named exactly `name` (case-sensitive). Throws std::invalid_argument
// ("Invalid enum value name: " + name) when no entry has that name.
template <NamedEnum E>
E enumValueOf(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      return static_cast<E>(i);
    }
  }
  throw std::invalid_argument("Invalid enum value name: " + std::string(name));
}

template <NamedEnum E>
std::ostream& operator<<(std::ostream& out, E value) {
  return out << enumName(value);
}

}  // namespace zentavo::core
