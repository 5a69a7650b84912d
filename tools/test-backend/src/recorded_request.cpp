/*
 * Lookups over a recorded request's header list, and names for Fault values. Both lookups scan the
 * list in sent order and compare names without ASCII letter case, so "X-Api-Key" and "x-api-key"
 * match alike; headerValues keeps every duplicate while header stops at the first.
 */
#include "zentavo/test-backend/recorded_request.hpp"

#include "zentavo/base/ascii.hpp"

#include <algorithm>

namespace zentavo::testbackend {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return equalsIgnoringAsciiCase(a, b);
}

}  // namespace

std::vector<std::string> RecordedRequest::headerValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [n, v] : headers)
    if (sameName(n, name))
      values.push_back(v);
  return values;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (sameName(n, name))
      return v;
  // No header under that name gives an empty optional rather than an empty string.
  return std::nullopt;
}

std::string_view toString(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "None";
    case Fault::Unauthorized:
      return "Unauthorized";
    case Fault::ServerErrorWithBody:
      return "ServerErrorWithBody";
    case Fault::ServerErrorWithoutBody:
      return "ServerErrorWithoutBody";
    case Fault::ServerErrorChunked:
      return "ServerErrorChunked";
    case Fault::MalformedJson:
      return "MalformedJson";
    case Fault::TruncatedJson:
      return "TruncatedJson";
    case Fault::TruncatedTransfer:
      return "TruncatedTransfer";
    case Fault::ConnectionReset:
      return "ConnectionReset";
    case Fault::Delay:
      return "Delay";
  }
  // Reached only for a value outside the declared enumerators.
  return "?";
}

std::vector<std::string> RecordedRequest::headerNames() const {
  std::vector<std::string> names;
  // Names as written, duplicates kept, matching headers' order.
  for (const auto& header : headers)
    names.push_back(header.first);
  return names;
}

}  // namespace zentavo::testbackend
