#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::testbackend {

// The routes the back end knows. Anything else is answered 404 and recorded as Other.
enum class Route { Register, Check, Token, Other };

// What the random mode (chaos.hpp) did to a request's answer.
enum class Fault {
  None,                    // the protocol's own answer
  Unauthorized,            // 401 without a body (with the configured challenge, if any)
  ServerErrorWithBody,     // 500, 502, 503 or 504 with an error body and "Content-Length"
  ServerErrorWithoutBody,  // one of those statuses without any body
  ServerErrorChunked,      // one of those statuses with an error body but no "Content-Length"
  MalformedJson,           // 200 with a body that is no JSON
  TruncatedJson,           // the protocol's answer with its body cut short, framed as complete
  TruncatedTransfer,       // the protocol's answer, closed halfway through its declared length
  ConnectionReset,         // the connection reset without any answer
  Delay,                   // the protocol's answer, held for the configured delay first
};

std::string_view toString(Fault fault);

// One request exactly as it arrived: the request line's method and target, the header lines in
// the order they were sent (names as written, duplicates kept) and the decoded body.
struct RecordedRequest {
  Route route = Route::Other;
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The client's port: requests sent over one connection share it.
  int clientPort = -1;
  // What the random mode did to its answer (Fault::None outside that mode).
  Fault fault = Fault::None;

  // Every value sent under `name` (compared without letter case), in order.
  std::vector<std::string> headerValues(std::string_view name) const;
  // The first value sent under `name`, if any.
  std::optional<std::string> header(std::string_view name) const;
  // The names of the headers in the order they were sent.
  std::vector<std::string> headerNames() const;
};

}  // namespace zentavo::testbackend
