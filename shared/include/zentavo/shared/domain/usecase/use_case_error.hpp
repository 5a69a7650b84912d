#pragma once

// UseCaseError: the failure inside a failed use-case result. It is an internal failure of the
// core, or a general exception that the use case raised and its runner caught (a failed database
// write, an unreadable OS version, an action name the core does not know).
//
// An immutable value; it may be read from any thread.

#include "zentavo/shared/common/exceptions/failure.hpp"
#include "zentavo/shared/core/failure.hpp"

#include <exception>
#include <string>
#include <variant>

namespace zentavo::core {

class UseCaseError {
 public:
  UseCaseError(exceptions::FailurePtr failure) : error_(std::move(failure)) {}
  UseCaseError(std::exception_ptr exception) : error_(std::move(exception)) {}

  // The internal failure, or null when a general exception was caught.
  const exceptions::FailurePtr* failure() const {
    return std::get_if<exceptions::FailurePtr>(&error_);
  }
  // The general exception, or null when this is an internal failure.
  std::exception_ptr exception() const {
    const auto* caught = std::get_if<std::exception_ptr>(&error_);
    return caught != nullptr ? *caught : nullptr;
  }

  // The internal failure's text form, or the exception's message.
  std::string toString() const;
  // What the observer receives: the internal failure's public counterpart, or UnknownError for a
  // general exception.
  Failure toPublicFailure() const;

 private:
  std::variant<exceptions::FailurePtr, std::exception_ptr> error_;
};

}  // namespace zentavo::core
