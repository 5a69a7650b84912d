#pragma once
// Action: the back end's verdict on a check submission. Entries travel by their exact names.

#include <array>
#include <cstddef>
#include <string_view>

#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

enum class Action {
  BLOCK,
  LIMIT_ACCESS,
  MONITOR,
  NOT_SAFE,
  SAFE,
};

template <>
struct EnumNames<Action> {
  static constexpr std::array<std::string_view, 5> names{
      "BLOCK", "LIMIT_ACCESS", "MONITOR", "NOT_SAFE", "SAFE",
  };
};
static_assert(EnumNames<Action>::names.size() == static_cast<std::size_t>(Action::SAFE) + 1);

inline std::string_view toString(Action value) {
  return enumName(value);
}

}  // namespace zentavo::core
