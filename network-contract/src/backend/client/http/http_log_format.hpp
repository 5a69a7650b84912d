#pragma once

// The text of the exchange logging, with credentials masked: the values of the "x-api-key" and
// "Authorization" headers, the "client_secret" of a form body and the "access_token" and
// "refresh_token" members of a JSON body are written as "***".

#include <string>
#include <string_view>

#include "zentavo/network-contract/backend/client/http/http_message.hpp"

namespace zentavo::client {

inline constexpr std::string_view kMask = "***";

std::string formatRequestLog(const HttpRequest& request);
std::string formatResponseLog(const HttpRequest& request, const HttpResponse& response);
std::string formatFailureLog(const HttpRequest& request, const std::string& exceptionText);

// A body with its secret members masked; `contentType` tells form bodies from JSON ones.
std::string maskBody(std::string_view body, std::string_view contentType);

}  // namespace zentavo::client
