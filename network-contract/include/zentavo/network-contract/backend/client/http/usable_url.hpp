#pragma once

// Whether a URL can serve as the address of the back end or of its token endpoint: the test that
// the SDK's start makes before it keeps a URL, so that a URL the transport cannot use is refused
// at once rather than failing every later call.

#include <optional>
#include <string>
#include <string_view>

namespace zentavo::client {

// Why `url` cannot be used, as the end of a sentence whose subject names the URL ("must use http
// or https (it uses ftp)"); nothing when it can. A usable URL holds no NUL and no other control
// character, is accepted by the transport's own URL parser as a transfer reads it (a URL without
// a scheme gets the one the transport guesses), and uses http or https. The reason never repeats
// the URL, which may carry a password.
std::optional<std::string> unusableUrlReason(std::string_view url);

// The same for the base URL, which every call's path is appended to: it must hold no query and
// no fragment either. A token endpoint may have a query, which its request sends as it stands.
std::optional<std::string> unusableBaseUrlReason(std::string_view url);

}  // namespace zentavo::client
