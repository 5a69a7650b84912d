#pragma once
// Helpers over lists.

#include <utility>
#include <vector>

namespace zentavo::core {

// Calls `action(list)` once when the list has at least one element; otherwise does nothing.
template <class T, class Action>
void ifNotEmpty(const std::vector<T>& list, Action&& action) {
  if (!list.empty()) {
    std::forward<Action>(action)(list);
  }
}

}  // namespace zentavo::core
