/*
 * Checks whether a request's client was cancelled, and raises HttpTransferAbandoned naming the
 * request's URL as urlForLog renders it.
 */
#include "abandonment.hpp"

#include "zentavo/network-contract/backend/client/http/cancellation.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/http/url_for_log.hpp"

namespace zentavo::client {

bool isAbandoned(const HttpRequest& request) noexcept {
  // A request with no cancellation handle is never abandoned.
  return request.cancellation != nullptr && request.cancellation->isCancelled();
}

void throwAbandoned(const HttpRequest& request) {
  throw HttpTransferAbandoned(
      "The request was abandoned: its client was cancelled [url=" + urlForLog(request.url) + "]");
}

}  // namespace zentavo::client
