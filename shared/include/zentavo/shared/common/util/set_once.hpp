#pragma once

// SetOnce<T>: a member that is set once after construction. Reading it before it is set raises
// std::logic_error naming the member, a programming error of the caller.
//
// Not synchronised: it is set before any other thread reads it (the set happens-before the reads
// through the queue hand-over that starts them).

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zentavo::core {

template <class T>
class SetOnce {
 public:
  explicit SetOnce(std::string name) : name_(std::move(name)) {}

  const T& get() const {
    if (!value_)
      throw std::logic_error("lateinit property " + name_ + " has not been initialized");
    return *value_;
  }
  void set(T value) { value_ = std::move(value); }
  bool isSet() const { return value_.has_value(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::optional<T> value_;
};

}  // namespace zentavo::core
