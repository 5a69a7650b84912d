/*
 * Checks BearerAuth. Its static handles decides whether a response is a challenge it should
 * answer, and authorize sets or removes the Authorization header. An instance loads tokens lazily
 * through its first callback and refreshes them through its second. Tokens are tagged with a
 * generation, so every refusal of the same generation leads to at most one refresh.
 */
#include "zentavo/network-contract/backend/client/http/bearer_auth.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentavo::client {
namespace {

// One challenge case: the status and headers of a response, and whether BearerAuth should handle
// it. PrintTo gives the case its name in test output.
struct ChallengeCase {
  std::string name;
  int status;
  HttpHeaders headers;
  bool handled;
  friend void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.name; }
};

class BearerAuthChallengeTest : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(BearerAuthChallengeTest, HandlesOnly401WithoutChallengeOrWithBearer) {
  HttpResponse response;
  response.status = GetParam().status;
  response.headers = GetParam().headers;
  EXPECT_EQ(BearerAuth::handles(response), GetParam().handled);
}

// Only a 401 counts, and only if it has no challenge or a Bearer scheme in any WWW-Authenticate
// header. The header name and the scheme match regardless of case. A Bearer after a Basic
// challenge whose quoted realm holds a comma still counts, while "BearerX" does not.
INSTANTIATE_TEST_SUITE_P(
    Challenges, BearerAuthChallengeTest,
    ::testing::Values(
        ChallengeCase{"NoChallenge", 401, {}, true},
        ChallengeCase{"Bearer", 401, {{"WWW-Authenticate", "Bearer"}}, true},
        ChallengeCase{"BearerWithParams",
                      401,
                      {{"www-authenticate", R"(bearer realm="api", error="invalid_token")"}},
                      true},
        ChallengeCase{"Basic", 401, {{"WWW-Authenticate", R"(Basic realm="api")"}}, false},
        ChallengeCase{"BasicThenBearer",
                      401,
                      {{"WWW-Authenticate", R"(Basic realm="a, b", Bearer realm="c")"}},
                      true},
        ChallengeCase{"TwoHeaders",
                      401,
                      {{"WWW-Authenticate", "Negotiate"}, {"WWW-Authenticate", "Bearer"}},
                      true},
        ChallengeCase{"SchemeNamedLikeBearer", 401, {{"WWW-Authenticate", "BearerX"}}, false},
        ChallengeCase{"Forbidden", 403, {}, false},
        ChallengeCase{"Ok", 200, {{"WWW-Authenticate", "Bearer"}}, false}),
    [](const auto& info) { return info.param.name; });

TEST(BearerAuthTest, AuthorizeReplacesOrRemovesTheHeader) {
  HttpRequest request;
  request.headers = {{"authorization", "Basic x"}, {"x-api-key", "k"}};
  // Any authorization header is removed whatever its case, and "Authorization: Bearer <access
  // token>" is appended after the remaining headers.
  BearerAuth::authorize(request, BearerTokens{"t", "t"});
  EXPECT_EQ(request.headers, (HttpHeaders{{"x-api-key", "k"}, {"Authorization", "Bearer t"}}));
  BearerAuth::authorize(request, std::nullopt);
  EXPECT_EQ(request.headers, (HttpHeaders{{"x-api-key", "k"}}));
}

// The loader runs only on the first current(). Each refusal names the generation it was refused
// with, and only a refusal of the newest generation calls the refresher.
TEST(BearerAuthTest, LoadsOnceAndRefreshesOncePerGeneration) {
  int loads = 0;
  int refreshes = 0;
  BearerAuth auth(
      [&] {
        return ++loads, std::optional(BearerTokens{"old", "old"});
      },
      [&] {
        ++refreshes;
        auto token = "new" + std::to_string(refreshes);
        return std::optional(BearerTokens{token, token});
      });

  auto first = auth.current();
  auto second = auth.current();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(first.tokens->accessToken, "old");
  EXPECT_EQ(first.generation, second.generation);

  // Refusing the first generation triggers the first refresh, which yields "new1".
  EXPECT_EQ(auth.renewAfterRefusal(first.generation)->accessToken, "new1");
  // Refused with the same, now older, generation: the newer token is used without a refresh.
  EXPECT_EQ(auth.renewAfterRefusal(second.generation)->accessToken, "new1");
  EXPECT_EQ(refreshes, 1);

  // After a refresh, current() reports a new generation, and refusing that one refreshes again.
  auto third = auth.current();
  EXPECT_NE(third.generation, first.generation);
  EXPECT_EQ(auth.renewAfterRefusal(third.generation)->accessToken, "new2");
  EXPECT_EQ(refreshes, 2);
}

// A throwing load reaches the caller and leaves nothing held, so the next current() calls the
// loader again.
TEST(BearerAuthTest, FailedLoadIsTriedAgainAndRefreshToNothingHoldsNothing) {
  int loads = 0;
  BearerAuth auth(
      [&]() -> std::optional<BearerTokens> {
        if (++loads == 1)
          throw std::runtime_error("store unavailable");
        return BearerTokens{"t", "t"};
      },
      [] { return std::optional<BearerTokens>(); });

  EXPECT_THROW(auth.current(), std::runtime_error);
  auto held = auth.current();
  EXPECT_EQ(loads, 2);
  ASSERT_TRUE(held.tokens);
  // A refresh that returns no tokens gives no tokens, and current() afterwards reports none rather
  // than the refused ones.
  EXPECT_EQ(auth.renewAfterRefusal(held.generation), std::nullopt);
  EXPECT_EQ(auth.current().tokens, std::nullopt);
}

}  // namespace
}  // namespace zentavo::client
