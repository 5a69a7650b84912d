#include "zentavo/network-contract/backend/client/http/usable_url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace zentavo::client {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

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

  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed)
    return "cannot be checked (out of memory)";
  // The flags with which a transfer parses its URL.
  const std::string text(url);
  const CURLUcode set = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                                     CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
  if (set != CURLUE_OK)
    return std::string("is not a valid URL (") + curl_url_strerror(set) + ")";

  char* rawScheme = nullptr;
  const CURLUcode got = curl_url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0);
  std::unique_ptr<char, TextDeleter> scheme(rawScheme);
  if (got != CURLUE_OK || !scheme)
    return std::string("is not a valid URL (") + curl_url_strerror(got) + ")";
  // The parser gives the scheme in lower case and holds it to letters, digits, "+", "-", ".".
  const std::string_view name(scheme.get());
  if (name != "http" && name != "https")
    return "must use http or https (it uses " + std::string(name) + ")";
  return std::nullopt;
}

}  // namespace zentavo::client
