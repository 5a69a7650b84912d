/*
 * Produces a form of a URL that can be written to logs. libcurl's URL API parses the URL, any
 * password is replaced by kMask, and libcurl writes the URL back out. When the user part holds a
 * percent-encoded ":" that libcurl did not split off as a password, everything after that ":" is
 * masked instead. A NUL, a parse failure or a failed set falls back to refused(), which replaces
 * everything before the last "@".
 */
#include "zentavo/network-contract/backend/client/http/url_for_log.hpp"

#include <optional>
#include <string>

#include "transport_url.hpp"

namespace zentavo::client {
namespace {

using detail::transportUrlPart;

// Where the first percent-encoded ":" of `user` begins.
std::size_t encodedColon(std::string_view user) {
  // The bound keeps the three-character match inside the text: for "ab%3" (size 4) the loop stops
  // after i = 1.
  for (std::size_t i = 0; i + 2 < user.size(); ++i) {
    if (user[i] == '%' && user[i + 1] == '3' && (user[i + 2] == 'A' || user[i + 2] == 'a'))
      return i;
  }
  return std::string_view::npos;
}

std::string refused(std::string_view url) {
  // The last "@" is taken, so an "@" inside the user information is hidden along with the rest of
  // it.
  const std::size_t at = url.rfind('@');
  if (at == std::string_view::npos)
    return std::string(url);
  return std::string(kUnparsedUserInformation) + std::string(url.substr(at));
}

}  // namespace

std::string urlForLog(std::string_view url) {
  detail::TransportUrl handle;
  // libcurl reads a C string, so text after a NUL would never be parsed. Such a URL is not handed
  // to it.
  if (url.find('\0') != std::string_view::npos ||
      detail::parseTransportUrl(url, handle) != CURLUE_OK)
    return refused(url);

  // Set only where there is one: setting a password adds user information to a URL without.
  const std::optional<std::string> user = transportUrlPart(handle.get(), CURLUPART_USER);
  bool masked = transportUrlPart(handle.get(), CURLUPART_PASSWORD).has_value();
  if (user) {
    if (const std::size_t colon = encodedColon(*user); colon != std::string_view::npos) {
      // For user "bob%3Asecret", colon is 3, and kept is "bob%3A" followed by the mask. The
      // separate password is cleared.
      const std::string kept = user->substr(0, colon + 3) + std::string(kMask);
      if (curl_url_set(handle.get(), CURLUPART_USER, kept.c_str(), 0) != CURLUE_OK ||
          curl_url_set(handle.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK)
        return refused(url);
      // The mask now sits in the user part and the password was removed, so setting a masked
      // password would add one back.
      masked = false;
    }
  }
  if (masked) {
    const std::string mask(kMask);
    if (curl_url_set(handle.get(), CURLUPART_PASSWORD, mask.c_str(), 0) != CURLUE_OK)
      return refused(url);
  }
  const std::optional<std::string> written = transportUrlPart(handle.get(), CURLUPART_URL);
  return written ? *written : refused(url);
}

}  // namespace zentavo::client
