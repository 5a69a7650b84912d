#pragma once

// How a URL is written where people read it (exchange logs, failure texts, text forms): as the
// transport's own URL parser (libcurl's) reads it, but for the password of its user information,
// which is written as kMask. Pure; safe on any thread.

#include <string>
#include <string_view>

namespace zentavo::client {

inline constexpr std::string_view kMask = "***";

// What urlForLog writes in place of everything up to the last "@" of a text that the parser
// refuses.
inline constexpr std::string_view kUnparsedUserInformation = "(URL that cannot be parsed)";

// `url` as the transport's URL parser reads it (the scheme "http://" added where the transport
// would guess one, "HTTPS:///host" as "https://host/"), with the password of its user
// information written as kMask; a user name holding a percent-encoded ":" ("%3A", which the
// transport sends as the separator) keeps only what comes before it, followed by "%3A" and
// kMask. A text that the parser refuses is written without anything that could be user
// information: when it holds an "@", kUnparsedUserInformation and what follows its last "@";
// else as it stands.
std::string urlForLog(std::string_view url);

}  // namespace zentavo::client
