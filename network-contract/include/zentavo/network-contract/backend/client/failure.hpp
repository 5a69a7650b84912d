#pragma once

// The client's failures: the failure side of every result that ApiService hands back. They are
// values, never thrown. Immutable; copies may be shared between threads.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "zentavo/network-contract/view/common/error_response.hpp"

namespace zentavo::client {

// The back end answered with a status outside 200-299. Carries neither message nor cause.
class ApiFailure {
 public:
  explicit ApiFailure(ErrorResponse error) : error_(std::move(error)) {}

  const ErrorResponse& error() const noexcept { return error_; }
  // "ApiFailure(error=ErrorResponse(errorCode=..., description=...))"
  std::string toString() const;

  friend bool operator==(const ApiFailure&, const ApiFailure&) = default;

 private:
  ErrorResponse error_;
};

// Anything else went wrong: no answer, an unreadable answer, a refused request. Keeps the message
// and the cause it was made with. Equality is identity: a failure equals itself and its copies,
// never another failure made with the same message and cause.
class UnknownFailure {
 public:
  UnknownFailure(std::optional<std::string> message, std::exception_ptr cause);

  const std::optional<std::string>& message() const noexcept { return state_->message; }
  const std::exception_ptr& cause() const noexcept { return state_->cause; }
  // message + " - " + the text form of the cause; an absent message or cause prints as null.
  std::string toString() const;

  friend bool operator==(const UnknownFailure& a, const UnknownFailure& b) {
    return a.state_ == b.state_;
  }

 private:
  struct State {
    std::optional<std::string> message;
    std::exception_ptr cause;
  };
  std::shared_ptr<const State> state_;
};

// The closed set of the client's failures.
class Failure {
 public:
  Failure(ApiFailure failure) : value_(std::move(failure)) {}      // NOLINT: implicit
  Failure(UnknownFailure failure) : value_(std::move(failure)) {}  // NOLINT: implicit

  bool isApiFailure() const noexcept { return value_.index() == 0; }
  bool isUnknownFailure() const noexcept { return value_.index() == 1; }
  // The held failure, or nullptr when it is of the other type.
  const ApiFailure* apiFailure() const noexcept { return std::get_if<ApiFailure>(&value_); }
  const UnknownFailure* unknownFailure() const noexcept {
    return std::get_if<UnknownFailure>(&value_);
  }
  const std::variant<ApiFailure, UnknownFailure>& value() const noexcept { return value_; }

  // Absent for ApiFailure.
  std::optional<std::string> message() const;
  std::exception_ptr cause() const;
  std::string toString() const;

  friend bool operator==(const Failure&, const Failure&) = default;

 private:
  std::variant<ApiFailure, UnknownFailure> value_;
};

}  // namespace zentavo::client
