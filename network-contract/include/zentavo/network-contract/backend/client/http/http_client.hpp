#pragma once

// HttpClient: one of the back-end client's two HTTP clients. Sends requests through its engine,
// optionally with bearer authentication (one more send after a 401, never two) and with logging
// of every exchange. Made once from a configuration block and never changed afterwards;
// send() may be called from any number of threads at once.

#include <functional>
#include <memory>

#include "zentavo/network-contract/backend/client/http/bearer_auth.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/http/http_message.hpp"
#include "zentavo/network-contract/backend/client/logger.hpp"

namespace zentavo::client {

// What a configuration block installs on a client.
struct HttpClientConfig {
  // Bearer authentication; none when null.
  std::shared_ptr<BearerAuth> bearerAuth;
  // Receives every exchange, in full but with credentials masked; no logging when null.
  std::shared_ptr<Logger> logger;
};

class HttpClient {
 public:
  using ConfigBlock = std::function<void(HttpClientConfig&)>;

  // Runs `configure` once, now, on an empty configuration and keeps the outcome.
  HttpClient(std::shared_ptr<HttpEngine> engine, const ConfigBlock& configure);

  // Sends `request` and yields the final answer, whatever its status. Throws what the engine
  // throws, and what the bearer authentication's token operations throw.
  HttpResponse send(HttpRequest request) const;

  const std::shared_ptr<HttpEngine>& engine() const { return engine_; }
  const HttpClientConfig& config() const { return config_; }

 private:
  HttpResponse exchange(const HttpRequest& request) const;

  std::shared_ptr<HttpEngine> engine_;
  HttpClientConfig config_;
};

}  // namespace zentavo::client
