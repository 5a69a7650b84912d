#pragma once

// How a URL is written where people read it (exchange logs, failure texts, text forms): whole,
// but for the password of its user information, which is written as kMask.

#include <string>
#include <string_view>

namespace zentavo::client {

inline constexpr std::string_view kMask = "***";

// `url` with the password of its user information masked, in every form the transport takes:
// with a scheme ("http://user:***@host/") or without ("user:***@host:80/api"), and with the
// separator percent-encoded ("user%3A***@host"). Everything from the first ":" or "%3A" of the
// user information up to its last "@" is the password. Any other text comes back unchanged.
std::string urlForLog(std::string_view url);

}  // namespace zentavo::client
