/*
 * Gives each operating-system family a fixed textual name, which toString() returns through
 * enumName.
 */
#pragma once
// OSType: operating-system families. Entries travel by their exact names.

#include <array>
#include <cstddef>
#include <string_view>

#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

enum class OSType {
  ANDROID,
  AMAZON,
  IOS,
};

template <>
struct EnumNames<OSType> {
  static constexpr std::array<std::string_view, 3> names{
      "ANDROID",
      "AMAZON",
      "IOS",
  };
};
// Adding an entry after IOS without a matching name fails to compile, because the table's size
// must equal IOS's value plus one.
static_assert(EnumNames<OSType>::names.size() == static_cast<std::size_t>(OSType::IOS) + 1);

inline std::string_view toString(OSType value) {
  return enumName(value);
}

}  // namespace zentavo::core
