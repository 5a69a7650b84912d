#pragma once

// The text of the exchange logging, with credentials masked: the values of the "x-api-key" and
// "Authorization" headers, of the "client_secret", "access_token" and "refresh_token" fields of a
// body (as form fields or JSON members, whatever the body's Content-Type says, by their decoded
// names) and the password of a URL's user information are written as "***".

#include <string>
#include <string_view>

#include "zentavo/network-contract/backend/client/http/http_message.hpp"
#include "zentavo/network-contract/backend/client/http/url_for_log.hpp"

namespace zentavo::client {

std::string formatRequestLog(const HttpRequest& request);
std::string formatResponseLog(const HttpRequest& request, const HttpResponse& response);
std::string formatFailureLog(const HttpRequest& request, const std::string& exceptionText);

// A body with the values of its secret form fields and JSON members masked.
std::string maskBody(std::string_view body);

}  // namespace zentavo::client
