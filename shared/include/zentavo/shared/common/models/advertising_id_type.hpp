#pragma once
// AdvertisingIdType: kinds of advertising identifier. Entries travel by their exact names.

#include <array>
#include <cstddef>
#include <string_view>

#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

enum class AdvertisingIdType {
  HUAWEI,
  GOOGLE,
  APPLE,
};

template <>
struct EnumNames<AdvertisingIdType> {
  static constexpr std::array<std::string_view, 3> names{
      "HUAWEI",
      "GOOGLE",
      "APPLE",
  };
};
static_assert(EnumNames<AdvertisingIdType>::names.size() ==
              static_cast<std::size_t>(AdvertisingIdType::APPLE) + 1);

inline std::string_view toString(AdvertisingIdType value) {
  return enumName(value);
}

}  // namespace zentavo::core
