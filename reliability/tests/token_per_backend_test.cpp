// Starts against two back ends in turn over one data folder, each back end with its own token
// endpoint and client id, as a host does that initializes again with another configuration: a
// stored token goes only to the back end that granted it (a token stored before tokens were bound,
// to the back end that uses it first), and a start against the same back end again sends the
// stored token without asking for a new one.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/core_run.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using core::testing::CoreStartSetting;
using testbackend::Answer;
using testbackend::Route;
using testbackend::TestBackend;

struct Backend {
  explicit Backend(const char* clientId, const char* token) : clientId(clientId), token(token) {
    auto config = CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX"});
    config.clientId = clientId;
    server.emplace(config);
    server->script(Route::Token, Answer::token(token));
    server->acceptToken(token);
  }
  std::string clientId;
  std::string token;  // what its token endpoint grants
  std::optional<TestBackend> server;
};

// Every "Authorization" value that `backend` received.
std::vector<std::string> bearers(const TestBackend& backend) {
  std::vector<std::string> found;
  for (const auto& request : backend.requests()) {
    if (auto value = request.header("Authorization"))
      found.push_back(*value);
  }
  return found;
}

TEST(TokenPerBackendTest, AStoredTokenReachesOnlyTheBackEndItBelongsTo) {
  CoreStartSetting setting;
  Backend a("client-A", "tok-A");
  Backend b("client-B", "tok-B");
  // Stored by an SDK that kept no binding beside the token; back end A knows it.
  setting.platform->fakeKeychain().add(core::ServiceProvider::kSettingsService, "accessToken",
                                       "tok-legacy");
  a.server->acceptToken("tok-legacy");

  struct Start {
    Backend& backend;
    std::optional<std::string> firstBearer;  // what the start's first request carried
    std::size_t tokenRequests;               // of its back end, in all, after the start
  };
  const Start starts[] = {
      {a, "Bearer tok-legacy", 0},  // the token stored before is A's from now on
      {a, "Bearer tok-legacy", 0},
      {b, std::nullopt, 1},  // A's token stays away from B, which
                             // fetches its own
      {b, "Bearer tok-B", 1},
      {a, std::nullopt, 1},
      {a, "Bearer tok-A", 1},
      {b, std::nullopt, 2},
  };
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    const Start& start = starts[i];
    SCOPED_TRACE("start " + std::to_string(i + 1) + " on " + start.backend.clientId);
    TestBackend& server = *start.backend.server;
    const std::size_t before = server.requests().size();
    auto observer = std::make_shared<CountingObserver>();
    {
      CoreRunOptions options;
      options.clientId = start.backend.clientId;
      CoreRun run(server, options);
      run.start(observer);
      ASSERT_TRUE(observer->waitFor(1));
    }
    EXPECT_EQ(observer->verdicts(), 1U) << observer->deliveries().front();
    const auto requests = server.requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests[before].header("Authorization"), start.firstBearer);
    EXPECT_EQ(server.count(Route::Token), start.tokenRequests);
  }
  for (const auto& bearer : bearers(*a.server))
    EXPECT_NE(bearer, "Bearer tok-B");
  for (const auto& bearer : bearers(*b.server)) {
    EXPECT_NE(bearer, "Bearer tok-A");
    EXPECT_NE(bearer, "Bearer tok-legacy");
  }
}

}  // namespace
}  // namespace zentavo::reliability
