/*
 * Drives a service against a test back end that requires a bearer token and checks the access
 * token flow. A call refused with 401 leads to a client-credentials form POST to the token URL.
 * The fetched token is kept in the settings store under kTokenKey, and the call is sent once more.
 * Other tests cover each way the fetch can fail, store failures, the challenge header deciding
 * whether a refusal is handled, concurrent refusals sharing one refresh, and what the logger
 * receives. Each test builds its own ServiceHarness, so back end, store and logger start fresh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "zentavo/network-contract/backend/client/default_api_service.hpp"
#include "zentavo/network-contract/testing/service_harness.hpp"

namespace zentavo::client {
namespace {

using fakes::ServiceHarness;
using testbackend::Answer;
using testbackend::Route;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The store key the service keeps the token under. Tests seed it to start with a token and peek it
// to see what was kept.
constexpr const char* kTokenKey = "accessToken";
// Start of the line for a token answer that arrived but gave no token: an error status or a body
// that does not decode.
constexpr const char* kFetchFailed = "While trying the retrieve token, got failure: ";
// Start of the line for a fetch that threw: a transport error, or a store write that failed.
constexpr const char* kCouldNotRetrieve = "Could not retrieve token: ";

// What a call ends in when its 401 stands: the status becomes the code error-401 with an empty
// description.
ErrorResponse refused() {
  return ErrorResponse("error-401", "");
}

TEST(AccessTokenTest, FirstCallFetchesStoresAndSendsOnceMore) {
  ServiceHarness harness(true);
  auto service = harness.serviceWithCredentials();
  // The metadata's Authorization entry must not reach the back end. The first send carries no
  // Authorization, and the second carries only the fetched bearer token.
  auto result = service->check({}, {{"Authorization", "from metadata"}});
  ASSERT_TRUE(result.has_value()) << result.error().toString();

  auto calls = harness.backend.requests(Route::Check);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0].headerValues("Authorization"), IsEmpty());
  EXPECT_THAT(calls[1].headerValues("Authorization"), ElementsAre("Bearer token-1"));

  auto tokens = harness.backend.requests(Route::Token);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].method, "POST");
  EXPECT_EQ(tokens[0].target, "/oauth/token");
  // Form-encoded: the space in the client secret becomes '+', the slash %2F, and the accented
  // letter its UTF-8 bytes, percent-encoded.
  EXPECT_EQ(tokens[0].body,
            "grant_type=client_credentials&client_id=client-1&client_secret=s3cr3t+1%2F%C3%A9");
  EXPECT_THAT(tokens[0].headerValues("Content-Type"),
              ElementsAre("application/x-www-form-urlencoded; charset=UTF-8"));
  // The token request carries neither the Authorization header nor the API key header of normal
  // calls.
  EXPECT_THAT(tokens[0].headerValues("Authorization"), IsEmpty());
  EXPECT_THAT(tokens[0].headerValues("x-api-key"), IsEmpty());

  EXPECT_EQ(harness.store->peek(kTokenKey), "token-1");
  // One read finds nothing, one removal clears the key before the refresh, and one write keeps
  // token-1.
  auto storeCalls = harness.store->calls();
  EXPECT_EQ(storeCalls.reads, 1);
  EXPECT_EQ(storeCalls.removals, 1);
  EXPECT_EQ(storeCalls.writes, 1);
}

// The stored token is read once, on the first call, and reused from memory after that. Only after
// revokeTokens makes the back end refuse it is a new token fetched.
TEST(AccessTokenTest, StoredTokenIsReadOnceAndSentUntilRefused) {
  ServiceHarness harness(true);
  harness.store->seed(kTokenKey, "stored-token");
  harness.backend.acceptToken("stored-token");
  auto service = harness.serviceWithCredentials();
  ASSERT_TRUE(service->registerDevice({}, {}).has_value());
  ASSERT_TRUE(service->check({}, {}).has_value());

  harness.backend.revokeTokens();
  ASSERT_TRUE(service->check({}, {}).has_value());

  std::vector<std::string> sent;
  for (const auto& request : harness.backend.requests())
    for (const auto& value : request.headerValues("Authorization"))
      sent.push_back(value);
  // Three sends use the stored token: register, check, and the check refused after revocation.
  // Then comes the resend with the fetched token. The token request itself adds no Authorization
  // value.
  EXPECT_THAT(sent, ElementsAre("Bearer stored-token", "Bearer stored-token", "Bearer stored-token",
                                "Bearer token-1"));
  EXPECT_EQ(harness.store->calls().reads, 1);
  EXPECT_EQ(harness.backend.count(Route::Token), 1u);
}

// One row per way the token request can fail. Each time the refused call's 401 stands, nothing
// is stored and the failure is logged.
struct TokenFailureCase {
  std::string name;
  // Makes the fetch fail. It runs on the harness before the service is built.
  std::function<void(ServiceHarness&)> arrange;
  std::string logged;  // the start of the one logged line
  friend void PrintTo(const TokenFailureCase& c, std::ostream* os) { *os << c.name; }
};

class TokenFailureTest : public ::testing::TestWithParam<TokenFailureCase> {};

// A stale token is seeded, so the check goes out with it and is refused. The stale token is
// removed before the refresh and nothing replaces it, so the store ends empty. With
// loggingEnabled(false), the token failure is expected to be the logger's only line.
TEST_P(TokenFailureTest, LogsKeepsTheRefusalAndStoresNothing) {
  ServiceHarness harness(true);
  harness.store->seed(kTokenKey, "stale");
  GetParam().arrange(harness);
  auto credentials = harness.credentials();
  auto service = harness.builder().oAuth2Credentials(credentials).loggingEnabled(false).build();

  auto result = service->check({}, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Failure(ApiFailure(refused())));
  // Exactly one check: a failed refresh leads to no resend.
  EXPECT_EQ(harness.backend.count(Route::Check), 1u);
  EXPECT_EQ(harness.store->peek(kTokenKey), std::nullopt);
  EXPECT_THAT(harness.logger->messages(), ElementsAre(StartsWith(GetParam().logged)));
}

INSTANTIATE_TEST_SUITE_P(
    TokenFailures, TokenFailureTest,
    ::testing::Values(
        TokenFailureCase{"NoCompleteAnswer",
                         [](ServiceHarness& h) {
                           // The token answer breaks off mid-body, so the fetch throws a transport
                           // error and is logged under kCouldNotRetrieve.
                           h.backend.script(Route::Token, Answer::json(200, "{}").truncated());
                         },
                         std::string(kCouldNotRetrieve) + "HttpTransportError: "},
        TokenFailureCase{"ErrorWithoutLength",
                         [](ServiceHarness& h) {
                           // A chunked answer states no Content-Length, so its body is not read as
                           // an error body. The code falls back to error-400 with an empty
                           // description.
                           h.backend.script(Route::Token,
                                            Answer::json(400, R"({"error":"x"})").chunked());
                         },
                         std::string(kFetchFailed) +
                             "ApiFailure(error=ErrorResponse(errorCode=error-400, description=))"},
        TokenFailureCase{
            "ErrorWithBody",
            [](ServiceHarness& h) {
              // An error body with code and description is decoded and shows in the ApiFailure
              // text.
              h.backend.script(Route::Token, Answer::error(401, "forbidden-user", "who are you"));
            },
            std::string(kFetchFailed) + "ApiFailure(error=ErrorResponse(errorCode=forbidden-user, "
                                        "description=who are you))"},
        TokenFailureCase{"MissingExpiresIn",
                         [](ServiceHarness& h) {
                           // A 200 token answer without expires_in is a failed fetch and is logged
                           // under kFetchFailed, not as a thrown error.
                           h.backend.script(
                               Route::Token,
                               Answer::json(200, R"({"access_token":"t","token_type":"Bearer"})"));
                         },
                         kFetchFailed},
        TokenFailureCase{"MalformedAnswer",
                         [](ServiceHarness& h) {
                           // A body that is not JSON is logged under kFetchFailed as well.
                           h.backend.script(Route::Token, Answer::json(200, "{access_token"));
                         },
                         kFetchFailed},
        TokenFailureCase{"StoreWriteFails", [](ServiceHarness& h) { h.store->failWrites(true); },
                         std::string(kCouldNotRetrieve) + "runtime_error: settings store cannot"}),
    [](const auto& info) { return info.param.name; });

// A token answer holding only access_token fails to decode. Its one line names the
// JsonDecodingError after the kFetchFailed start.
TEST(AccessTokenTest, UnknownFailureOfTheTokenAnswerIsLoggedAsText) {
  ServiceHarness harness(true);
  harness.backend.script(Route::Token, Answer::json(200, R"({"access_token":"t"})"));
  auto service =
      harness.builder().oAuth2Credentials(harness.credentials()).loggingEnabled(false).build();
  EXPECT_FALSE(service->check({}, {}).has_value());
  auto lines = harness.logger->startingWith(kFetchFailed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr(" - JsonDecodingError: "));
}

// With an empty client id, secret and token URL the service still tries the fetch. The fetch
// throws, so the line starts with kCouldNotRetrieve, and the call's 401 stands.
TEST(AccessTokenTest, EmptyCredentialTextsStillPostTheFormAndFailToConnect) {
  ServiceHarness harness(true);
  auto service = harness.builder()
                     .oAuth2Credentials(OAuth2Credentials::FullCredentials{"", "", ""})
                     .loggingEnabled(false)
                     .build();
  auto result = service->check({}, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Failure(ApiFailure(refused())));
  EXPECT_THAT(harness.logger->messages(), ElementsAre(StartsWith(kCouldNotRetrieve)));
}

// A throwing read stops the call before anything is sent. A throwing removal comes after the first
// check was refused and before any token request. Either way the exception becomes an
// UnknownFailure whose message is the exception text.
TEST(AccessTokenTest, StoreFailuresEndTheCallInUnknownFailure) {
  for (bool failRead : {true, false}) {
    ServiceHarness harness(true);
    if (failRead)
      harness.store->failReads(true);
    else
      harness.store->failRemovals(true);
    auto service = harness.serviceWithCredentials();
    auto result = service->check({}, {});
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(result.error().isUnknownFailure()) << result.error().toString();
    EXPECT_THAT(*result.error().message(), StartsWith("settings store cannot"));
    EXPECT_EQ(harness.backend.count(Route::Check), failRead ? 0u : 1u);
    EXPECT_EQ(harness.backend.count(Route::Token), 0u);
  }
}

// Both checks are scripted as 401s, the second with an invalid_token challenge. After one refresh
// and one resend, the second refusal is returned and no further token is fetched.
TEST(AccessTokenTest, SecondRefusalIsFinal) {
  ServiceHarness harness(true);
  harness.backend.script(Route::Check, Answer::unauthorized());
  harness.backend.script(Route::Check, Answer::unauthorized("Bearer error=\"invalid_token\""));
  auto service = harness.serviceWithCredentials();
  auto result = service->check({}, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Failure(ApiFailure(refused())));
  EXPECT_EQ(harness.backend.count(Route::Check), 2u);
  EXPECT_EQ(harness.backend.count(Route::Token), 1u);
}

// The challenge the back end sends with its 401: a Basic challenge leaves the refusal standing
// with no token request, while a Bearer challenge leads to a refresh and a successful resend.
TEST(AccessTokenTest, ChallengeDecidesWhetherTheRefusalIsHandled) {
  for (auto [challenge, handled] :
       {std::pair{"Basic realm=\"api\"", false}, std::pair{"Bearer realm=\"api\"", true}}) {
    auto config = ServiceHarness::backendConfig(true);
    config.challenge = challenge;
    ServiceHarness harness(config);
    auto result = harness.serviceWithCredentials()->check({}, {});
    EXPECT_EQ(result.has_value(), handled) << challenge;
    EXPECT_EQ(harness.backend.count(Route::Token), handled ? 1u : 0u) << challenge;
  }
}

// The stale token is refused and the refresh gets a 500, so the first call fails. The stale token
// was removed, so the second call goes out without Authorization, is refused, and a second
// refresh, answered normally this time, lets its resend succeed.
TEST(AccessTokenTest, AfterAFailedRefreshLaterCallsGoWithoutTokenAndRefreshAgain) {
  ServiceHarness harness(true);
  harness.store->seed(kTokenKey, "stale");
  harness.backend.script(Route::Token, Answer::json(500, ""));
  auto service = harness.serviceWithCredentials();
  EXPECT_FALSE(service->check({}, {}).has_value());
  EXPECT_TRUE(service->check({}, {}).has_value());

  auto calls = harness.backend.requests(Route::Check);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_THAT(calls[0].headerValues("Authorization"), ElementsAre("Bearer stale"));
  EXPECT_THAT(calls[1].headerValues("Authorization"), IsEmpty());
  EXPECT_THAT(calls[2].headerValues("Authorization"), ElementsAre("Bearer token-1"));
  EXPECT_EQ(harness.backend.count(Route::Token), 2u);
}

TEST(AccessTokenTest, EmptyCredentialsNeverTouchTheStoreOrTheTokenEndpoint) {
  ServiceHarness harness(true);
  auto service = harness.builder().build();
  auto result = service->check({}, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Failure(ApiFailure(refused())));
  EXPECT_THAT(harness.backend.requests(Route::Check)[0].headerValues("Authorization"), IsEmpty());
  EXPECT_EQ(harness.backend.count(Route::Token), 0u);
  EXPECT_EQ(harness.store->calls().total(), 0);
}

// holdUntil keeps back the answers until all eight checks have arrived, so each is refused with
// the stale token. The refresh is shared: one token request, one store read, and sixteen checks,
// since each call is sent twice.
TEST(AccessTokenConcurrencyTest, CallsRefusedTogetherCauseOneTokenRequest) {
  constexpr size_t kCalls = 8;
  ServiceHarness harness(true);
  harness.store->seed(kTokenKey, "stale");
  // Every call is refused with the stale token before any of them can refresh.
  harness.backend.holdUntil(Route::Check, kCalls);
  auto service = harness.serviceWithCredentials();

  std::vector<std::future<bool>> results;
  for (size_t i = 0; i < kCalls; ++i)
    results.push_back(std::async(std::launch::async, [&, i] {
      return service->check({}, {{"X-Call", std::to_string(i)}}).has_value();
    }));
  for (auto& result : results)
    EXPECT_TRUE(result.get());

  EXPECT_EQ(harness.backend.count(Route::Token), 1u);
  EXPECT_EQ(harness.backend.count(Route::Check), 2 * kCalls);
  EXPECT_EQ(harness.store->calls().reads, 1);
  EXPECT_EQ(harness.store->peek(kTokenKey), "token-1");
}

// The first exchange succeeds with the scripted token. A second fetch then yields a body without
// expires_in, so a failure line is logged too. No line may hold the API key, client secret, access
// token or refresh token, while URLs and metadata headers are expected.
TEST(AccessTokenLoggingTest, NoSecretReachesTheLog) {
  ServiceHarness harness(true);
  harness.backend.script(Route::Token, Answer::json(200, R"({"access_token":"sekret-token-9",)"
                                                         R"("expires_in":60,"token_type":"Bearer",)"
                                                         R"("refresh_token":"sekret-refresh-9"})"));
  harness.backend.acceptToken("sekret-token-9");
  auto service = harness.serviceWithCredentials();
  ASSERT_TRUE(service->registerDevice({{"brand", "Acme"}}, {{"X-UserId", "user-5"}}).has_value());
  // A refused token request logs its failure too.
  harness.backend.revokeTokens();
  harness.backend.script(Route::Token, Answer::json(200, R"({"access_token":"sekret-token-9"})"));
  ASSERT_FALSE(service->check({}, {}).has_value());

  auto messages = harness.logger->messages();
  ASSERT_FALSE(messages.empty());
  std::string all;
  for (const auto& message : messages)
    all += message + "\n";
  // "s3cr3t" is the leading part of kClientSecret, so the raw secret and its form-encoded version
  // are both caught.
  for (const char* secret : {fakes::kApiKey, "s3cr3t", "sekret-token-9", "sekret-refresh-9"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in:\n" << all;
  // The exchanges themselves are logged.
  EXPECT_NE(
      all.find("REQUEST: " + harness.backend.baseUrl() + "/device/com.example.app/1.2.3/register"),
      std::string::npos);
  EXPECT_NE(all.find("X-UserId: user-5"), std::string::npos);
  EXPECT_NE(all.find(kFetchFailed), std::string::npos);
}

// While the logger takes nothing, no line reaches it: neither the exchanges (answered or not) nor
// the token lines. Once it takes lines again, each kind is there.
TEST(AccessTokenLoggingTest, LinesGoOnlyToALoggerThatTakesThem) {
  ServiceHarness harness(true);
  auto service = harness.serviceWithCredentials();
  // One successful check, one whose refresh fails to decode, and one whose answer breaks off. This
  // runs once with the logger taking nothing and once with it taking lines.
  auto run = [&] {
    EXPECT_TRUE(service->check({}, {}).has_value());
    harness.backend.revokeTokens();
    harness.backend.script(Route::Token, Answer::json(200, R"({"access_token":"t"})"));
    EXPECT_FALSE(service->check({}, {}).has_value());
    harness.backend.script(Route::Check, Answer::json(200, "{}").truncated());
    EXPECT_FALSE(service->check({}, {}).has_value());
  };
  harness.logger->setLoggable(false);
  run();
  EXPECT_THAT(harness.logger->messages(), IsEmpty());

  harness.logger->setLoggable(true);
  run();
  // The four starts cover request lines, response lines, the token failure line, and the line of
  // the exchange that broke off.
  for (const char* start : {"REQUEST: ", "RESPONSE: ", kFetchFailed, "REQUEST http"})
    EXPECT_THAT(harness.logger->startingWith(start), Not(IsEmpty())) << start;
}

}  // namespace
}  // namespace zentavo::client
