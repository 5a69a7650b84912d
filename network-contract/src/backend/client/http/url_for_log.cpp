#include "zentavo/network-contract/backend/client/http/url_for_log.hpp"

#include <utility>

namespace zentavo::client {
namespace {

bool isAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSchemeChar(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Where the authority begins: past "scheme:" and the slashes after it when `url` starts with a
// scheme, else at the start. As the transport reads it, a name followed by ":" is a scheme only
// when a "/" follows; "host:8080/api" and "user:password@host" have none.
size_t authorityStart(std::string_view url) {
  size_t i = 0;
  if (url.empty() || !isAlpha(url[0]))
    return 0;
  while (i < url.size() && isSchemeChar(url[i]))
    ++i;
  if (i + 1 >= url.size() || url[i] != ':' || url[i + 1] != '/')
    return 0;
  i += 1;
  while (i < url.size() && url[i] == '/')
    ++i;
  return i;
}

// Where the password of `userInfo` begins, with the length of the separator before it: the first
// ":", or the first "%3A" when it comes earlier.
std::pair<size_t, size_t> passwordSeparator(std::string_view userInfo) {
  size_t colon = userInfo.find(':');
  for (size_t i = 0; i + 2 < userInfo.size() && i < colon; ++i) {
    if (userInfo[i] == '%' && userInfo[i + 1] == '3' && (userInfo[i + 2] | 0x20) == 'a')
      return {i, 3};
  }
  return {colon, 1};
}

}  // namespace

std::string urlForLog(std::string_view url) {
  const size_t authority = authorityStart(url);
  size_t authorityEnd = url.find_first_of("/?#", authority);
  if (authorityEnd == std::string_view::npos)
    authorityEnd = url.size();
  const size_t at = url.substr(0, authorityEnd).rfind('@');
  if (at == std::string_view::npos || at < authority)
    return std::string(url);
  const auto [separator, length] = passwordSeparator(url.substr(authority, at - authority));
  if (separator == std::string_view::npos)
    return std::string(url);
  const size_t password = authority + separator + length;
  std::string out(url.substr(0, password));
  out.append(kMask);
  out.append(url.substr(at));
  return out;
}

}  // namespace zentavo::client
