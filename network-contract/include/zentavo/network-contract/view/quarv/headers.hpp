#pragma once

#include <array>
#include <string_view>

namespace zentavo::client {

// The HTTP header names the system puts on requests, spelled exactly as the back end expects
// (letter case included). Every header the system sets takes its name from headerName().
enum class Headers {
  ACCEPT_LANGUAGE,
  USER_AGENT,
  DEVICE_INFO,
  API_KEY,
  USER_ID,
  DEVICE_ID,
  TICKET_ID,
  DEVICE_LAST_LOCATION,
};

constexpr std::string_view headerName(Headers header) noexcept {
  switch (header) {
    case Headers::ACCEPT_LANGUAGE:
      return "Accept-Language";
    case Headers::USER_AGENT:
      return "User-Agent";
    case Headers::DEVICE_INFO:
      return "Device-Info";
    case Headers::API_KEY:
      return "x-api-key";
    case Headers::USER_ID:
      return "X-UserId";
    case Headers::DEVICE_ID:
      return "X-DeviceId";
    case Headers::TICKET_ID:
      return "X-TicketId";
    case Headers::DEVICE_LAST_LOCATION:
      return "X-DeviceLastLocation";
  }
  return {};
}

// The entries in declared order.
constexpr std::array<Headers, 8> headersEntries() noexcept {
  return {Headers::ACCEPT_LANGUAGE, Headers::USER_AGENT,
          Headers::DEVICE_INFO,     Headers::API_KEY,
          Headers::USER_ID,         Headers::DEVICE_ID,
          Headers::TICKET_ID,       Headers::DEVICE_LAST_LOCATION};
}

}  // namespace zentavo::client
