#pragma once
// TriggeredBy: what started a pass of detections (NONE only in CheckResult::empty). Entries travel
// by their exact names.

#include <array>
#include <cstddef>
#include <string_view>

#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

enum class TriggeredBy {
  NONE,
  USER,
  PERIODIC,
  SCREEN_CHANGED,
  INIT,
};

template <>
struct EnumNames<TriggeredBy> {
  static constexpr std::array<std::string_view, 5> names{
      "NONE", "USER", "PERIODIC", "SCREEN_CHANGED", "INIT",
  };
};
static_assert(EnumNames<TriggeredBy>::names.size() ==
              static_cast<std::size_t>(TriggeredBy::INIT) + 1);

inline std::string_view toString(TriggeredBy value) {
  return enumName(value);
}

}  // namespace zentavo::core
