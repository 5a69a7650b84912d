/*
 * Text forms and accessors of the failure kinds: an UnknownFailure holds its message and cause in
 * one shared immutable State, and Failure takes message and cause only from an UnknownFailure
 * alternative.
 */
#include "zentavo/network-contract/backend/client/failure.hpp"

#include "backend/client/exception_text.hpp"

namespace zentavo::client {

std::string ApiFailure::toString() const {
  return "ApiFailure(error=" + error_.toString() + ")";
}

UnknownFailure::UnknownFailure(std::optional<std::string> message, std::exception_ptr cause)
    : state_(std::make_shared<const State>(State{std::move(message), std::move(cause)})) {}

std::string UnknownFailure::toString() const {
  // An absent message prints as "null", as in "null - HttpTransportError: Timeout was reached".
  return state_->message.value_or("null") + " - " + exceptionText(state_->cause);
}

// An ApiFailure has no message here.
std::optional<std::string> Failure::message() const {
  if (const auto* unknown = unknownFailure())
    return unknown->message();
  return std::nullopt;
}

std::exception_ptr Failure::cause() const {
  if (const auto* unknown = unknownFailure())
    return unknown->cause();
  return nullptr;
}

std::string Failure::toString() const {
  return std::visit([](const auto& failure) { return failure.toString(); }, value_);
}

}  // namespace zentavo::client
