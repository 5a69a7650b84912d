/*
 * Turns a back-end client failure into an SDK failure. API errors are matched by their error code.
 * Any other failure becomes UnknownError, keeping the client's message and cause.
 */
#include "common/exceptions/to_sdk_failure.hpp"

#include <memory>

#include "zentavo/network-contract/view/common/error_codes.hpp"

namespace zentavo::core::exceptions {

FailurePtr toSDKFailure(const client::Failure& failure) {
  if (const auto* api = failure.apiFailure()) {
    const auto& error = api->error();
    if (error.errorCode() == client::code(client::ErrorCodes::FORBIDDEN_USER)) {
      return AuthFailure::NoActiveApiKey();
    }
    // Every other API code keeps both parts in its text: code C with description D gives "C: D".
    return std::make_shared<const Failure::UnknownApiError>(error.errorCode() + ": " +
                                                            error.description());
  }
  return std::make_shared<const Failure::UnknownError>(failure.message(), failure.cause());
}

}  // namespace zentavo::core::exceptions
