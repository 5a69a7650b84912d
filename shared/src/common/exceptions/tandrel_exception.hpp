#pragma once
// TandrelException: an ordinary exception (a std::runtime_error) that carries one internal
// failure. Its message is the failure's text form. Immutable once made.

#include <stdexcept>
#include <utility>

#include "zentavo/shared/common/exceptions/failure.hpp"

namespace zentavo::core::exceptions {

class TandrelException : public std::runtime_error {
 public:
  explicit TandrelException(FailurePtr failure)
      : std::runtime_error(failure ? failure->toString() : "null"), failure_(std::move(failure)) {}

  const FailurePtr& failure() const { return failure_; }

 private:
  FailurePtr failure_;
};

}  // namespace zentavo::core::exceptions
