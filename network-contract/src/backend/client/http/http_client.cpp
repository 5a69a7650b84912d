#include "zentavo/network-contract/backend/client/http/http_client.hpp"

#include <exception>

#include "backend/client/exception_text.hpp"
#include "http_log_format.hpp"

namespace zentavo::client {

HttpClient::HttpClient(std::shared_ptr<HttpEngine> engine, const ConfigBlock& configure)
    : engine_(std::move(engine)) {
  if (configure)
    configure(config_);
}

HttpResponse HttpClient::exchange(const HttpRequest& request) const {
  Logger* const logger = config_.logger.get();
  if (logger)
    logger->logIfLoggable([&] { return formatRequestLog(request); });
  try {
    HttpResponse response = engine_->execute(request);
    if (logger)
      logger->logIfLoggable([&] { return formatResponseLog(request, response); });
    return response;
  } catch (...) {
    if (logger) {
      const std::exception_ptr failure = std::current_exception();
      logger->logIfLoggable([&] { return formatFailureLog(request, exceptionText(failure)); });
    }
    throw;
  }
}

HttpResponse HttpClient::send(HttpRequest request) const {
  const auto& auth = config_.bearerAuth;
  if (!auth)
    return exchange(request);

  BearerAuth::Held held = auth->current();
  BearerAuth::authorize(request, held.tokens);
  HttpResponse response = exchange(request);
  if (!BearerAuth::handles(response))
    return response;

  std::optional<BearerTokens> renewed = auth->renewAfterRefusal(held.generation);
  if (!renewed)
    return response;  // nothing to send again with: the refusal stands
  BearerAuth::authorize(request, renewed);
  return exchange(request);  // final, whatever its status
}

}  // namespace zentavo::client
