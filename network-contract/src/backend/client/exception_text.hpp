#pragma once

#include <exception>
#include <optional>
#include <string>

namespace zentavo::client {

// The text form of a caught exception: the simple name of its type, then ": " and its message
// when it is a std::exception (for example "HttpTransportError: Timeout was reached"). An empty
// pointer gives "null".
std::string exceptionText(const std::exception_ptr& exception);

// The message of a caught std::exception; absent for anything else.
std::optional<std::string> exceptionMessage(const std::exception_ptr& exception);

}  // namespace zentavo::client
