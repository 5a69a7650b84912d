#pragma once

// The one test and the one failure for a request whose cancellation has come (cancellation.hpp).

#include "zentavo/network-contract/backend/client/http/http_message.hpp"

namespace zentavo::client {

// Whether the request carries a cancellation that has been cancelled.
bool isAbandoned(const HttpRequest& request) noexcept;

// Throws HttpTransferAbandoned naming the request's URL as the logs show it.
[[noreturn]] void throwAbandoned(const HttpRequest& request);

// Throws HttpTransferAbandoned when the request is abandoned; does nothing otherwise.
inline void throwIfAbandoned(const HttpRequest& request) {
  if (isAbandoned(request))
    throwAbandoned(request);
}

}  // namespace zentavo::client
