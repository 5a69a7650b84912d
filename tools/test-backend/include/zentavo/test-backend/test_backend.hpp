#pragma once

// TestBackend: a local HTTP back end that speaks the client's protocol, for tests and for the
// example host. It binds on construction and serves on its own threads until stop() or
// destruction. Every public member may be called from any thread while it serves.
//
// Without a script it plays the back end: it checks the API key ("forbidden-user" when wrong),
// demands a bearer token granted by its token endpoint when a client id is configured (401
// otherwise), answers a registration with the configured device identifier and checks, and a check
// submission with the configured action and a new ticket. A scripted answer queued for a route
// is used instead, once, for the next request of that route. In the random mode (chaos.hpp) a
// request without a scripted answer may draw a fault instead of the protocol's answer.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/test-backend/answer.hpp"
#include "zentavo/test-backend/chaos.hpp"
#include "zentavo/test-backend/recorded_request.hpp"

namespace zentavo::testbackend {

struct BackendConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: a free port chosen by the system
  // The API key the calls must carry under "x-api-key"; empty accepts any.
  std::string apiKey;
  // When not empty, the token endpoint grants tokens to this client only and both calls need
  // "Authorization: Bearer <granted token>".
  std::string clientId;
  std::string clientSecret;
  // "WWW-Authenticate" value sent with the back end's own 401 answers; empty sends none.
  std::string challenge;
  // Check types asked for at registration, each with no configuration and an open OS range.
  std::vector<std::string> checks;
  std::vector<std::pair<std::string, std::string>> configuration = {
      {"periodic_interval", "900000"}};
  std::string deviceId = "test-device";
  std::string action = "SAFE";
  // The random mode from the start; none answers every request as the protocol says.
  std::optional<ChaosConfig> chaos;
  // Requests served over one connection before the back end closes it.
  std::size_t keepAliveRequests = 5;
  // Print one line per request to standard output.
  bool verbose = false;
};

class TestBackend {
 public:
  explicit TestBackend(BackendConfig config = {});
  ~TestBackend();
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  int port() const;
  // "http://<host>:<port>"
  std::string baseUrl() const;
  // baseUrl() + "/oauth/token"
  std::string tokenUrl() const;

  // Queues `answer` for the next request of `route` that has no earlier scripted answer.
  void script(Route route, Answer answer);
  // The next `count` requests of `route` are held until all `count` have arrived.
  void holdUntil(Route route, std::size_t count);
  // Lets the requests of `route` that holdUntil() holds go now, and holds no later one.
  void release(Route route);
  // Waits until `count` requests of `route` have arrived in all (held ones included); false when
  // `timeout` runs out first.
  bool waitForRequests(Route route, std::size_t count, std::chrono::milliseconds timeout) const;
  // Switches the random mode on with `chaos` (its draws counted again from 0), or off.
  void setChaos(std::optional<ChaosConfig> chaos);
  // Waits until no connection is open any more, both sides closed: every client has let its
  // connections go and the back end has answered or dropped every request. False when `timeout`
  // runs out first.
  bool waitUntilIdle(std::chrono::milliseconds timeout) const;

  // Makes `token` a valid bearer token, as if the token endpoint had granted it.
  void acceptToken(const std::string& token);
  // Every token granted or accepted so far is refused from now on.
  void revokeTokens();
  // The tokens the token endpoint has granted, in order.
  std::vector<std::string> grantedTokens() const;

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(Route route) const;
  std::size_t count(Route route) const;

  // Stops serving; requests that are being held or delayed are released first. Idempotent.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zentavo::testbackend
