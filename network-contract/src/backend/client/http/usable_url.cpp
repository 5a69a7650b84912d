#include "zentavo/network-contract/backend/client/http/usable_url.hpp"

#include <algorithm>

#include "transport_url.hpp"

namespace zentavo::client {
namespace {

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<std::string> unusableUrlReason(std::string_view url) {
  // libcurl reads a C string: whatever follows a NUL would silently go.
  if (url.find('\0') != std::string_view::npos)
    return "must not contain a NUL character";
  if (std::any_of(url.begin(), url.end(), isControl))
    return "must not contain a control character";

  detail::TransportUrl parsed;
  const CURLUcode set = detail::parseTransportUrl(url, parsed);
  if (set == CURLUE_OUT_OF_MEMORY && !parsed)
    return "cannot be checked (out of memory)";
  if (set != CURLUE_OK)
    return std::string("is not a valid URL (") + curl_url_strerror(set) + ")";

  const std::optional<std::string> scheme =
      detail::transportUrlPart(parsed.get(), CURLUPART_SCHEME);
  if (!scheme)
    return std::string("is not a valid URL (") + curl_url_strerror(CURLUE_NO_SCHEME) + ")";
  // The parser gives the scheme in lower case and holds it to letters, digits, "+", "-", ".".
  if (*scheme != "http" && *scheme != "https")
    return "must use http or https (it uses " + *scheme + ")";
  return std::nullopt;
}

std::optional<std::string> unusableBaseUrlReason(std::string_view url) {
  if (auto reason = unusableUrlReason(url))
    return reason;
  // Every call's path is written after the base URL: behind a query or a fragment it would be
  // sent as part of them, or not at all. Neither character stands raw anywhere else in a URL
  // that the parser accepts.
  const std::size_t start = url.find_first_of("?#");
  if (start == std::string_view::npos)
    return std::nullopt;
  if (url[start] == '?')
    return std::string(R"(must not contain a query ("?" and what follows))");
  return std::string(R"(must not contain a fragment ("#" and what follows))");
}

}  // namespace zentavo::client
