#pragma once
// The one rule for a device identifier that the core stores or reads back: it goes out as the
// "X-DeviceId" header value, so one that could not be sent is never stored, chosen or sent.
// Pure functions: safe on any thread.

#include <string>
#include <string_view>

#include "zentavo/network-contract/backend/client/http/http_message.hpp"

namespace zentavo::core {

// Whether `id` can go out as the "X-DeviceId" value.
inline bool isSendableDeviceId(std::string_view id) {
  return client::isSendableHeaderValue(id);
}

// Why an identifier cannot, for a log line, without the value itself.
inline std::string unsendableDeviceIdReason() {
  return "(a control character, or over " + std::to_string(client::kMaxHeaderValueBytes) +
         " bytes)";
}

}  // namespace zentavo::core
