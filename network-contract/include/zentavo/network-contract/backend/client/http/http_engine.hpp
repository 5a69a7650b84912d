#pragma once

// HttpEngine: the transport under the client's two HTTP clients. It sends one request and
// receives the whole answer, whatever its status. Implementations are shared by both clients and
// must allow concurrent execute() calls from any number of threads.

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "zentavo/network-contract/backend/client/http/http_message.hpp"

namespace zentavo::client {

// A request that got no complete answer: no connection, a time-out, a broken transfer, an answer
// over the size limit.
class HttpTransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request whose Cancellation was cancelled: it was not sent, or its transfer was ended before
// the whole answer had arrived.
class HttpTransferAbandoned : public HttpTransportError {
 public:
  using HttpTransportError::HttpTransportError;
};

struct HttpEngineSettings {
  // Whole exchange, from the start of the request to the end of the answer.
  std::chrono::milliseconds requestTimeout{20000};
  // Establishing the connection.
  std::chrono::milliseconds connectTimeout{20000};
  // Longest time without a byte moving in either direction.
  std::chrono::milliseconds socketTimeout{40000};
  // Largest answer body read, and largest total of answer header lines; a longer answer is cut
  // and the request fails.
  std::size_t maxAnswerBytes = 4 * 1024 * 1024;
};

class HttpEngine {
 public:
  virtual ~HttpEngine() = default;

  // Sends `request` and blocks until the whole answer has arrived. Throws HttpTransportError when
  // no complete answer arrives, std::invalid_argument for a request it refuses to send (a header
  // name or value that would break the request's framing). An engine that honours the request's
  // cancellation throws HttpTransferAbandoned once it is cancelled, within milliseconds.
  virtual HttpResponse execute(const HttpRequest& request) = 0;
};

}  // namespace zentavo::client
