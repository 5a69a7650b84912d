#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::client {

class Cancellation;

// Header lines in the order they are sent or received; a name may occur more than once.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Every value of `name` (compared without letter case), in order.
std::vector<std::string> headerValues(const HttpHeaders& headers, std::string_view name);
// Removes every header named `name` (compared without letter case).
void removeHeader(HttpHeaders& headers, std::string_view name);
// Whether two header names are the same name.
bool sameHeaderName(std::string_view a, std::string_view b);

// The longest value that the client sends in a header it takes from stored or received state
// (an access token, a device identifier): nothing a back end hands out is this long.
inline constexpr std::size_t kMaxHeaderValueBytes = 16 * 1024;
// Whether `value` can go out as such a header value: at most kMaxHeaderValueBytes and no control
// character (below 0x20, or 0x7F), so no line break that the transport would refuse.
bool isSendableHeaderValue(std::string_view value);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // When set and cancelled, the request is not sent, or its transfer ends at once
  // (HttpTransferAbandoned). HttpClient sets it to its own. (Initialised here, so that a request
  // written as {method, url, headers, body} needs no fifth value.)
  std::shared_ptr<Cancellation> cancellation = nullptr;
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;
  // The value of "Content-Length" when the answer carried that header.
  std::optional<std::int64_t> contentLength;
};

}  // namespace zentavo::client
