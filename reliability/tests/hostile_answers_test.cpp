// A back end that answers with hostile bodies and tokens: answers past the size limit (with a
// length, chunked, endless, in the header lines), tokens that cannot go out as a header value,
// and secrets in answers whose Content-Type lies. The client ends each call with a failure it
// can report, keeps nothing it cannot use, stays usable for the next call and logs no secret.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zentavo/network-contract/backend/client/default_api_service.hpp"
#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/network-contract/testing/service_harness.hpp"

namespace zentavo::reliability {
namespace {

using client::fakes::ServiceHarness;
using testbackend::Answer;
using testbackend::Route;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::size_t kLimit = 64 * 1024;
constexpr const char* kCheckAnswer = R"({"action":"SAFE","ticket":"t-1"})";
constexpr const char* kTokenKey = client::DefaultApiService::kAccessTokenKey;

std::shared_ptr<client::CurlHttpEngine> limitedEngine() {
  client::HttpEngineSettings settings;
  settings.maxAnswerBytes = kLimit;
  return std::make_shared<client::CurlHttpEngine>(settings);
}

Answer withManyHeaders(Answer answer, std::size_t bytes) {
  for (std::size_t i = 0; i * 100 < bytes; ++i)
    answer.withHeader("X-Filler-" + std::to_string(i), std::string(80, 'h'));
  return answer;
}

struct OversizedCase {
  std::string name;
  Route route;  // the call's own route, or the token endpoint's
  Answer answer;
  friend void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.name; }
};

class OversizedAnswerTest : public ::testing::TestWithParam<OversizedCase> {};

// The transfer is cut at the limit and the call fails with a text that says why; the transport's
// handle comes back usable, so the next call on the same clients goes through.
TEST_P(OversizedAnswerTest, EndsTheCallAndLeavesTheClientUsable) {
  const OversizedCase& c = GetParam();
  ServiceHarness harness(c.route == Route::Token);
  harness.backend.script(c.route, c.answer);
  auto service = harness.builder()
                     .engine(limitedEngine())
                     .oAuth2Credentials(c.route == Route::Token
                                            ? client::OAuth2Credentials(harness.credentials())
                                            : client::OAuth2Credentials())
                     .build();

  auto first = service->check({}, {});
  ASSERT_FALSE(first.has_value());
  if (c.route == Route::Token) {
    // The refresh got nothing: the refusal stands, nothing is stored, the log says why.
    EXPECT_EQ(first.error().toString(),
              "ApiFailure(error=ErrorResponse(errorCode=error-401, "
              "description=))");
    EXPECT_THAT(harness.logger->startingWith("Could not retrieve token: HttpTransportError: "
                                             "The answer is too large"),
                Not(IsEmpty()));
    EXPECT_EQ(harness.store->peek(kTokenKey), std::nullopt);
  } else {
    ASSERT_TRUE(first.error().isUnknownFailure()) << first.error().toString();
    EXPECT_THAT(first.error().toString(),
                HasSubstr("The answer is too large: more than " + std::to_string(kLimit)));
  }

  for (int i = 0; i < 3; ++i) {
    auto next = service->check({}, {});
    EXPECT_TRUE(next.has_value()) << next.error().toString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OversizedAnswerTest,
    ::testing::Values(
        OversizedCase{"BodyWithLength", Route::Check,
                      Answer::json(200, std::string(kLimit + 1, ' '))},
        OversizedCase{"ChunkedBody", Route::Check,
                      Answer::json(200, std::string(3 * kLimit, ' ')).chunked()},
        OversizedCase{"EndlessBody", Route::Check, Answer::endless(std::string(4096, ' '))},
        OversizedCase{"ErrorBody", Route::Check, Answer::json(500, std::string(2 * kLimit, 'e'))},
        OversizedCase{"HeaderLines", Route::Check,
                      withManyHeaders(Answer::json(200, kCheckAnswer), 2 * kLimit)},
        OversizedCase{"EndlessTokenAnswer", Route::Token,
                      Answer::endless(R"({"access_token":"t","expires_in":1,)")}),
    [](const auto& info) { return info.param.name; });

TEST(OversizedAnswerTest, AnAnswerOfExactlyTheLimitIsReadWhole) {
  testbackend::TestBackend backend;
  const std::string body =
      std::string(R"({"action":"SAFE","ticket":")") + std::string(kLimit - 29, 't') + "\"}";
  ASSERT_EQ(body.size(), kLimit);
  backend.script(Route::Check, Answer::json(200, body).chunked());
  auto response =
      limitedEngine()->execute({"POST", backend.baseUrl() + "/device/p/v/check", {}, "{}"});
  EXPECT_EQ(response.body, body);
}

struct TokenCase {
  std::string name;
  std::string token;
  friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }
};

class UnusableTokenTest : public ::testing::TestWithParam<TokenCase> {};

std::vector<std::optional<std::string>> authorizations(const testbackend::TestBackend& backend) {
  std::vector<std::optional<std::string>> sent;
  for (const auto& request : backend.requests(Route::Register))
    sent.push_back(request.header("Authorization"));
  return sent;
}

// The token endpoint grants a token that cannot be sent: it is not kept, the refused call stands,
// and the next call fetches a usable one instead of failing before it is sent.
TEST_P(UnusableTokenTest, FromTheTokenEndpointIsNotStored) {
  ServiceHarness harness(true);
  harness.backend.script(Route::Token, Answer::token(GetParam().token));
  auto service = harness.serviceWithCredentials();

  auto first = service->registerDevice({}, {});
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().toString(),
            "ApiFailure(error=ErrorResponse(errorCode=error-401, description=))");
  EXPECT_EQ(harness.store->peek(kTokenKey), std::nullopt);
  EXPECT_THAT(harness.logger->startingWith("While trying the retrieve token, got failure: "
                                           "The access token received cannot be used"),
              Not(IsEmpty()));

  auto second = service->registerDevice({}, {});
  ASSERT_TRUE(second.has_value()) << second.error().toString();
  EXPECT_EQ(harness.store->peek(kTokenKey), "token-1");
  EXPECT_EQ(authorizations(harness.backend).back(), "Bearer token-1");
}

// A stored token that cannot be sent (left by an earlier version, or written by someone else)
// is removed and the first call goes without it, so that its refusal fetches a new one.
TEST_P(UnusableTokenTest, FromTheStoreIsRemoved) {
  ServiceHarness harness(true);
  harness.store->seed(kTokenKey, GetParam().token);
  auto service = harness.serviceWithCredentials();

  auto first = service->registerDevice({}, {});
  ASSERT_TRUE(first.has_value()) << first.error().toString();
  EXPECT_THAT(authorizations(harness.backend), ElementsAre(std::nullopt, "Bearer token-1"));
  EXPECT_EQ(harness.store->peek(kTokenKey), "token-1");
}

INSTANTIATE_TEST_SUITE_P(Tokens, UnusableTokenTest,
                         ::testing::Values(TokenCase{"LineBreak", "tok\r\nX-Injected: 1"},
                                           TokenCase{"Nul", std::string("tok\0en", 6)},
                                           TokenCase{"ControlCharacter",
                                                     "tok\x01"
                                                     "en"},
                                           TokenCase{"Delete", "tok\x7f"},
                                           TokenCase{"OverTheSizeLimit",
                                                     std::string(16 * 1024 + 1, 'a')}),
                         [](const auto& info) { return info.param.name; });

TEST(UsableTokenTest, ATokenOfTheSizeLimitIsKept) {
  ServiceHarness harness(true);
  const std::string token(16 * 1024, 'a');
  harness.backend.script(Route::Token, Answer::token(token));
  (void)harness.serviceWithCredentials()->registerDevice({}, {});
  EXPECT_EQ(harness.store->peek(kTokenKey), token);
}

std::string allLogged(const client::fakes::RecordingLogger& logger) {
  std::string all;
  for (const auto& message : logger.messages())
    all += message + "\n";
  return all;
}

// Whatever the token answer's Content-Type says, and however its member names are written, the
// token never reaches the exchange log in clear; neither does the password of a URL.
TEST(SecretsInTheLogTest, TokenAnswersAreMaskedWhateverTheirLabel) {
  const std::vector<Answer> answers = {
      Answer::token("tok-secret-1").withContentType("application/x-www-form-urlencoded"),
      Answer::json(200, R"({"access\u005ftoken":"tok-secret-2","expires_in":1,)"
                        R"("token_type":"Bearer","refresh\u005ftoken":"tok-secret-3"})"),
      Answer::json(200, "{access_token: tok-secret-4, expires_in: 1, token_type: Bearer}")
          .withContentType("text/plain"),
  };
  for (const auto& answer : answers) {
    ServiceHarness harness(true);
    harness.backend.script(Route::Token, answer);
    for (const char* token : {"tok-secret-1", "tok-secret-2", "tok-secret-4"})
      harness.backend.acceptToken(token);
    auto service = harness.serviceWithCredentials();
    auto result = service->registerDevice({}, {});
    ASSERT_TRUE(result.has_value()) << result.error().toString();
    std::string logged = allLogged(*harness.logger);
    EXPECT_THAT(logged, HasSubstr("RESPONSE: 200"));
    EXPECT_THAT(logged, Not(HasSubstr("tok-secret"))) << logged;
    EXPECT_THAT(logged, Not(HasSubstr(client::fakes::kClientSecret)));
  }
}

TEST(SecretsInTheLogTest, UrlPasswordsAreMasked) {
  ServiceHarness harness(true);
  const std::string authority =
      "user:pw-secret@127.0.0.1:" + std::to_string(harness.backend.port());
  auto service = harness.builder()
                     .baseUrl("http://" + authority)
                     .oAuth2Credentials(client::OAuth2Credentials::FullCredentials{
                         client::fakes::kClientId, client::fakes::kClientSecret,
                         "http://" + authority + "/oauth/token"})
                     .build();
  auto result = service->registerDevice({}, {});
  ASSERT_TRUE(result.has_value()) << result.error().toString();
  harness.backend.stop();
  auto failed = service->registerDevice({}, {});
  ASSERT_FALSE(failed.has_value());

  std::string logged = allLogged(*harness.logger);
  EXPECT_THAT(logged, HasSubstr("REQUEST: http://user:***@127.0.0.1:"));
  EXPECT_THAT(logged, HasSubstr("failed with exception"));
  EXPECT_THAT(logged, Not(HasSubstr("pw-secret")));
  EXPECT_THAT(failed.error().toString(), Not(HasSubstr("pw-secret")));
}

}  // namespace
}  // namespace zentavo::reliability
