#pragma once

// ActionType: the kind of the back end's verdict, from the strictest to the mildest.

#include <array>
#include <cstddef>
#include <string_view>

namespace zentavo::sdk {

enum class ActionType {
  block,
  limitAccess,
  monitor,
  notSafe,
  safe,
};

// The case's name as written here ("block", "limitAccess", ...).
constexpr std::string_view caseName(ActionType type) {
  constexpr std::array<std::string_view, 5> names{"block", "limitAccess", "monitor", "notSafe",
                                                  "safe"};
  return names[static_cast<std::size_t>(type)];
}

}  // namespace zentavo::sdk
