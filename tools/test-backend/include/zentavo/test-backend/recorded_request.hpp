#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::testbackend {

// The routes the back end knows. Anything else is answered 404 and recorded as Other.
enum class Route { Register, Check, Token, Other };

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

  // Every value sent under `name` (compared without letter case), in order.
  std::vector<std::string> headerValues(std::string_view name) const;
  // The first value sent under `name`, if any.
  std::optional<std::string> header(std::string_view name) const;
  // The names of the headers in the order they were sent.
  std::vector<std::string> headerNames() const;
};

}  // namespace zentavo::testbackend
