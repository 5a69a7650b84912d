#include "zentavo/network-contract/backend/client/http/http_client.hpp"

#include <exception>

#include "abandonment.hpp"
#include "backend/client/exception_text.hpp"
#include "http_log_format.hpp"

namespace zentavo::client {

HttpClient::HttpClient(std::shared_ptr<HttpEngine> engine, const ConfigBlock& configure)
    : engine_(std::move(engine)) {
  if (configure)
    configure(config_);
}

HttpResponse HttpClient::exchange(const HttpRequest& request) const {
  throwIfAbandoned(request);
  Logger* const logger = config_.logger.get();
  // The lines of a cancelled user's exchange would reach whoever logs after it.
  auto logging = [&] { return logger != nullptr && !isAbandoned(request); };
  if (logging())
    logger->logIfLoggable([&] { return formatRequestLog(request); });
  try {
    HttpResponse response = engine_->execute(request);
    if (logging())
      logger->logIfLoggable([&] { return formatResponseLog(request, response); });
    return response;
  } catch (...) {
    if (logging()) {
      const std::exception_ptr failure = std::current_exception();
      logger->logIfLoggable([&] { return formatFailureLog(request, exceptionText(failure)); });
    }
    throw;
  }
}

HttpResponse HttpClient::send(HttpRequest request) const {
  if (config_.cancellation)
    request.cancellation = config_.cancellation;
  const auto& auth = config_.bearerAuth;
  if (!auth)
    return exchange(request);

  BearerAuth::Held held = auth->current();
  BearerAuth::authorize(request, held.tokens);
  HttpResponse response = exchange(request);
  if (!BearerAuth::handles(response))
    return response;

  // No token request for a cancelled user: the refusal ends its call.
  throwIfAbandoned(request);
  std::optional<BearerTokens> renewed = auth->renewAfterRefusal(held.generation);
  if (!renewed)
    return response;  // nothing to send again with: the refusal stands
  BearerAuth::authorize(request, renewed);
  return exchange(request);  // final, whatever its status
}

}  // namespace zentavo::client
