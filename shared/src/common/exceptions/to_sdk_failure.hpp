#pragma once
// The one place where a failure of the back-end client becomes an internal failure. Keeps no
// state: call it from any thread.

#include "zentavo/network-contract/backend/client/failure.hpp"
#include "zentavo/shared/common/exceptions/failure.hpp"

namespace zentavo::core::exceptions {

// An ApiFailure whose error code is exactly "forbidden-user" gives the AuthFailure::NoActiveApiKey
// singleton; any other ApiFailure a new UnknownApiError with the text
// "<error_code>: <description>"; an UnknownFailure a new UnknownError with the client failure's
// own message and cause. Never fails and never returns null.
FailurePtr toSDKFailure(const client::Failure& failure);

}  // namespace zentavo::core::exceptions
