#pragma once
// A URL as the transport reads it: libcurl's own URL parser with the flags of a transfer (a scheme
// guessed when there is none, any scheme read), so that what is checked or masked is what libcurl
// would send. Pure functions over their handle: safe on any thread.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::client::detail {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using TransportUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Parses `url` into `parsed` (made here); CURLUE_OUT_OF_MEMORY when no handle can be had. A text
// with a NUL inside is read only up to it, as libcurl reads a C string: callers refuse it first.
inline CURLUcode parseTransportUrl(std::string_view url, TransportUrl& parsed) {
  parsed.reset(curl_url());
  if (!parsed)
    return CURLUE_OUT_OF_MEMORY;
  const std::string text(url);
  return curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                      CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
}

// The part of a parsed URL as it stands in the URL (not decoded); none when it has none.
inline std::optional<std::string> transportUrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
    return std::nullopt;
  std::string owned(text);
  curl_free(text);
  return owned;
}

}  // namespace zentavo::client::detail
