/*
 * Header helpers over an ordered list of name-value pairs whose names match without regard to
 * ASCII case: lookup keeps every match in its order, and removal drops them all.
 */
#include "zentavo/network-contract/backend/client/http/http_message.hpp"

#include "zentavo/base/ascii.hpp"

#include <algorithm>

namespace zentavo::client {

bool sameHeaderName(std::string_view a, std::string_view b) {
  return equalsIgnoringAsciiCase(a, b);
}

std::vector<std::string> headerValues(const HttpHeaders& headers, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [n, v] : headers)
    if (sameHeaderName(n, name))
      values.push_back(v);
  return values;
}

bool isSendableHeaderValue(std::string_view value) {
  if (value.size() > kMaxHeaderValueBytes)
    return false;
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab, 0x09, falls below 0x20, so a value holding one is not sendable; DEL, 0x7F, is refused
    // too.
    return byte < 0x20 || byte == 0x7F;
  });
}

void removeHeader(HttpHeaders& headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& header) { return sameHeaderName(header.first, name); });
}

}  // namespace zentavo::client
