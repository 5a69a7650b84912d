#pragma once
// EmptyCapable: a record that has an empty value (its type's empty()). A record is empty exactly
// when it equals, field by field, the value its type's empty() returns.

#include <utility>

namespace zentavo::core {

class EmptyCapable {
 public:
  virtual ~EmptyCapable() = default;

  virtual bool isEmpty() const = 0;
  bool isNotEmpty() const { return !isEmpty(); }

  // Calls `block()` once, on the calling thread, when the record is not empty.
  template <class Block>
  void ifNotEmpty(Block&& block) const {
    if (isNotEmpty()) {
      std::forward<Block>(block)();
    }
  }

  // No state: the records compare their own fields.
  bool operator==(const EmptyCapable&) const = default;

 protected:
  EmptyCapable() = default;
  EmptyCapable(const EmptyCapable&) = default;
  EmptyCapable(EmptyCapable&&) = default;
  EmptyCapable& operator=(const EmptyCapable&) = default;
  EmptyCapable& operator=(EmptyCapable&&) = default;
};

}  // namespace zentavo::core
