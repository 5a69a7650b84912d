#pragma once

// BearerAuth: the bearer authentication of one HTTP client. It holds the access token in memory,
// puts it on every request, and renews it once after the back end refuses a request with 401.
//
// Owned by its HttpClient; every member may be called from any number of threads at once. The
// token source and the refresh operation run on the calling thread of the request that needs
// them, never on another thread; requests that need the same load or refresh meanwhile block
// until it ends and share its outcome (or its exception).

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zentavo/network-contract/backend/client/http/http_message.hpp"

namespace zentavo::client {

// What the token operations yield: an access token and a refresh token (the client sets both to
// the same text and never uses the refresh token).
struct BearerTokens {
  std::string accessToken;
  std::string refreshToken;
  friend bool operator==(const BearerTokens&, const BearerTokens&) = default;
};

class BearerAuth {
 public:
  // Yields a token pair or nothing; may throw.
  using TokenOperation = std::function<std::optional<BearerTokens>()>;

  // `loadTokens` is called once, for the first request; `refreshTokens` after a refusal.
  BearerAuth(TokenOperation loadTokens, TokenOperation refreshTokens);

  // The token held when a request is sent, with the generation it belongs to.
  struct Held {
    std::optional<BearerTokens> tokens;
    std::uint64_t generation = 0;
  };

  // The held token; the first call loads it (a failed load is tried again by the next call).
  Held current();

  // Sets "Authorization" to "Bearer " + the access token, replacing any value it had, or removes
  // it when there is no token.
  static void authorize(HttpRequest& request, const std::optional<BearerTokens>& tokens);

  // Whether a refused answer is for the bearer authentication to handle: status 401 with no
  // "WWW-Authenticate" challenge or with a challenge of the Bearer scheme.
  static bool handles(const HttpResponse& response);

  // After a request sent with `generation` was refused: refreshes the token when that generation
  // is still the current one (joining a refresh that runs already), then yields the token held
  // afterwards. A request that carried an older generation causes no refresh of its own.
  std::optional<BearerTokens> renewAfterRefusal(std::uint64_t generation);

 private:
  struct Flight {
    bool done = false;
    std::optional<BearerTokens> outcome;
    std::exception_ptr error;
  };

  // Joins the operation in flight in `slot`, or runs `operation` on this thread as the new
  // flight. Called and returns with `lock` held.
  void joinOrRun(std::unique_lock<std::mutex>& lock, std::shared_ptr<Flight>& slot,
                 const TokenOperation& operation, bool isRefresh);

  const TokenOperation loadTokens_;
  const TokenOperation refreshTokens_;

  std::mutex mutex_;  // guards every member below
  std::condition_variable flightEnded_;
  bool loaded_ = false;
  std::optional<BearerTokens> tokens_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<Flight> loading_;
  std::shared_ptr<Flight> refreshing_;
};

}  // namespace zentavo::client
