#pragma once

// HttpClient: one of the back-end client's two HTTP clients. Sends requests through its engine,
// optionally with bearer authentication (one more send after a 401, never two) and with logging
// of every exchange. Made once from a configuration block and never changed afterwards;
// send() may be called from any number of threads at once. Once its cancellation (if any) is
// cancelled, it sends nothing more: no request, no token request, no second send after a 401.

#include <functional>
#include <memory>

#include "zentavo/network-contract/backend/client/http/bearer_auth.hpp"
#include "zentavo/network-contract/backend/client/http/cancellation.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/http/http_message.hpp"
#include "zentavo/network-contract/backend/client/logger.hpp"

namespace zentavo::client {

// What a configuration block installs on a client.
struct HttpClientConfig {
  // Bearer authentication; none when null.
  std::shared_ptr<BearerAuth> bearerAuth;
  // Receives every exchange, in full but with credentials masked; no logging when null. Nothing
  // is logged of an exchange once its cancellation has come.
  std::shared_ptr<Logger> logger;
  // Carried by every request sent; none when null.
  std::shared_ptr<Cancellation> cancellation;
};

class HttpClient {
 public:
  using ConfigBlock = std::function<void(HttpClientConfig&)>;

  // Runs `configure` once, now, on an empty configuration and keeps the outcome.
  HttpClient(std::shared_ptr<HttpEngine> engine, const ConfigBlock& configure);

  // Sends `request` and yields the final answer, whatever its status. Throws what the engine
  // throws, and what the bearer authentication's token operations throw; HttpTransferAbandoned
  // once the cancellation has come, instead of any further step.
  HttpResponse send(HttpRequest request) const;

  const std::shared_ptr<HttpEngine>& engine() const { return engine_; }
  const HttpClientConfig& config() const { return config_; }

 private:
  HttpResponse exchange(const HttpRequest& request) const;

  std::shared_ptr<HttpEngine> engine_;
  HttpClientConfig config_;
};

}  // namespace zentavo::client
