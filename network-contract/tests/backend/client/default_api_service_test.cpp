/*
 * Checks the requests a service sends and how it maps each answer to a result, against the test
 * back end over a libcurl engine unless a case plugs in another. Parameterized tables cover URL
 * building from base URL, package name and version; masking of a password in the base or token URL
 * wherever it could show; header order and request bodies; mapping of status and body to success,
 * ApiFailure or UnknownFailure; and calls that get no usable answer. callRoute lets one case drive
 * either route. expectOutcome turns an Outcome row into the assertions for that kind of result.
 */
#include "zentavo/network-contract/backend/client/default_api_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"
#include "zentavo/network-contract/testing/counting_engine.hpp"
#include "zentavo/network-contract/testing/service_harness.hpp"

namespace zentavo::client {
namespace {

using namespace std::chrono_literals;
using fakes::ServiceHarness;
using testbackend::Answer;
using testbackend::RecordedRequest;
using testbackend::Route;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A registration answer with one check entry, used to check decoding of nested models.
const char* kDeviceAnswer =
    R"({"application_bundle":"dev-1","checks":[{"check_type":"JAILBREAK_SANDBOX"}]})";
// A complete check answer. Tests also use it as a body that truncated() breaks off.
const char* kCheckAnswer = R"({"action":"SAFE","ticket":"t-1"})";

// Sends one call of the given route and yields the failure, if any.
std::optional<Failure> callRoute(ApiService& service, Route route, const Metadata& metadata = {}) {
  // Only Register is told apart; any other route sends a check.
  if (route == Route::Register) {
    auto result = service.registerDevice({}, metadata);
    return result.has_value() ? std::nullopt : std::optional(result.error());
  }
  auto result = service.check({}, metadata);
  return result.has_value() ? std::nullopt : std::optional(result.error());
}

// Transport headers that libcurl adds by itself are left out.
std::vector<std::string> requestHeaderNames(const RecordedRequest& request) {
  // Names keep the order received, duplicates included, so order assertions see exactly what the
  // client added.
  std::vector<std::string> names;
  for (const auto& name : request.headerNames())
    if (name != "Host" && name != "Content-Length")
      names.push_back(name);
  return names;
}

struct UrlCase {
  std::string name;
  // Appended to the back end's base URL as it stands.
  std::string basePath;
  std::string packageName;
  std::string appVersion;
  Route route;
  // The request target the back end should record, path and encoding included.
  std::string target;
  friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
};

class CallUrlTest : public ::testing::TestWithParam<UrlCase> {};

// The target is the base path, then "/device/", the package name, the version and the route name,
// joined by '/'. An empty version therefore gives "//", as in EmptyVersion.
TEST_P(CallUrlTest, IsPlainConcatenation) {
  ServiceHarness harness;
  const auto& c = GetParam();
  auto service = harness.builder()
                     .baseUrl(harness.backend.baseUrl() + c.basePath)
                     .packageName(c.packageName)
                     .appVersion(c.appVersion)
                     .build();
  callRoute(*service, c.route);
  auto recorded = harness.backend.requests(c.route);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].target, c.target);
}

// Each name part is percent-encoded as one segment: '/' becomes %2F, '?' %3F, '=' %3D, '#' %23,
// and a space %20. A lone "." or ".." is written as %2E so it is not read as a dot segment.
INSTANTIATE_TEST_SUITE_P(
    Urls, CallUrlTest,
    ::testing::Values(
        UrlCase{"Register", "", "com.example.app", "1.2.3", Route::Register,
                "/device/com.example.app/1.2.3/register"},
        UrlCase{"Check", "", "com.example.app", "1.2.3", Route::Check,
                "/device/com.example.app/1.2.3/check"},
        UrlCase{"EmptyVersion", "", "p", "", Route::Register, "/device/p//register"},
        UrlCase{"BasePath", "/api/v1", "p", "v", Route::Check, "/api/v1/device/p/v/check"},
        // Package name and version stay one path segment each, whatever they hold.
        UrlCase{"Traversal", "", "com.x/../../admin", "1.0", Route::Register,
                "/device/com.x%2F..%2F..%2Fadmin/1.0/register"},
        UrlCase{"QueryAndFragment", "", "com.x?a=b#", "1.0 beta", Route::Check,
                "/device/com.x%3Fa%3Db%23/1.0%20beta/check"},
        UrlCase{"DotSegments", "", "..", ".", Route::Check, "/device/%2E%2E/%2E/check"}),
    [](const auto& info) { return info.param.name; });

// What comes before the password: a scheme or none, then the user and the separator, plain or
// percent-encoded.
struct UrlForm {
  std::string name;
  // The URL text up to the password, ending in ':' or its encoded form.
  std::string beforePassword;
  std::string maskedBeforePassword;  // as the texts show it, "***" after it
  friend void PrintTo(const UrlForm& c, std::ostream* os) { *os << c.name; }
};

class UrlPasswordTest : public ::testing::TestWithParam<UrlForm> {};

// A password in the base URL or the token URL, in each form the transport takes, never shows in
// the exchange lines, the token lines, a failure's text or the credentials' text form.
TEST_P(UrlPasswordTest, NeverShows) {
  // Searched for in every collected text. It must appear in none.
  const std::string kPassword = "pa55w0rd";
  ServiceHarness harness(true);
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(harness.backend.port());
  const std::string baseUrl = GetParam().beforePassword + kPassword + "@" + hostAndPort;
  const OAuth2Credentials::FullCredentials credentials{fakes::kClientId, fakes::kClientSecret,
                                                       baseUrl + "/oauth/token"};
  // Both URLs carry user and password, so the call path and the token path are both exercised.
  auto service = harness.builder().baseUrl(baseUrl).oAuth2Credentials(credentials).build();

  std::vector<std::string> texts;
  // A token fetched through the token URL, then the call sent again.
  EXPECT_EQ(callRoute(*service, Route::Check), std::nullopt);
  // A token request whose answer breaks off: its failure is logged.
  harness.backend.revokeTokens();
  // A truncated token answer makes the fetch throw, so a token failure line is logged that may
  // name the token URL.
  harness.backend.script(Route::Token, Answer::json(200, kCheckAnswer).truncated());
  // The refresh failed, so the call's 401 stands as an ApiFailure.
  auto refused = callRoute(*service, Route::Check);
  ASSERT_TRUE(refused && refused->isApiFailure());
  // A call whose answer breaks off: its failure carries the URL.
  harness.backend.script(Route::Check, Answer::json(200, kCheckAnswer).truncated());
  // A truncated check answer ends in an UnknownFailure whose text includes the call URL.
  auto failed = callRoute(*service, Route::Check);
  ASSERT_TRUE(failed && failed->isUnknownFailure());
  texts.push_back(failed->toString());
  texts.push_back(credentials.toString());
  for (const auto& message : harness.logger->messages())
    texts.push_back(message);

  // The masked form keeps the user and puts "***" in place of the password only.
  const std::string masked = GetParam().maskedBeforePassword + "***@" + hostAndPort;
  for (const auto& [what, needle] :
       {std::pair{"call", masked + "/device/"}, std::pair{"token", masked + "/oauth/token"}}) {
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(),
                    [&](const auto& text) { return text.find(needle) != std::string::npos; }))
        << "no " << what << " URL in the texts";
  }
  // Exactly one such line, from the truncated token answer; the first fetch succeeded.
  EXPECT_THAT(harness.logger->startingWith("Could not retrieve token: "), ::testing::SizeIs(1));
  EXPECT_THAT(failed->toString(), HasSubstr(masked));
  for (const auto& text : texts)
    EXPECT_THAT(text, Not(HasSubstr(kPassword)));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UrlPasswordTest,
    ::testing::Values(UrlForm{"Scheme", "http://user:", "http://user:"},
                      UrlForm{"NoScheme", "user:", "http://user:"},
                      UrlForm{"EncodedSeparator", "http://user%3A", "http://user%3a"},
                      UrlForm{"EncodedSeparatorNoScheme", "user%3a", "http://user%3a"}),
    [](const auto& info) { return info.param.name; });

// A URL text that the transport refuses, with a password in it, as the base URL and as the token
// URL: no call goes out, and the password shows in no log line and no failure text.
struct RefusedUrl {
  std::string name;
  std::string before;  // before the password
  std::string after;   // between the password and "@127.0.0.1:<port>"
  friend void PrintTo(const RefusedUrl& c, std::ostream* os) { *os << c.name; }
};

class RefusedUrlPasswordTest : public ::testing::TestWithParam<RefusedUrl> {};

// Each text is tried once as the base URL and once as the token URL, each with a fresh harness,
// while the other URL stays the back end's own.
TEST_P(RefusedUrlPasswordTest, NeverShows) {
  const std::string kPassword = "pa55w0rd";
  const auto& c = GetParam();
  for (const bool asTokenUrl : {false, true}) {
    SCOPED_TRACE(asTokenUrl ? "token URL" : "base URL");
    ServiceHarness harness(true);
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(harness.backend.port());
    const std::string text = c.before + kPassword + c.after + "@" + hostAndPort;
    const std::string baseUrl = asTokenUrl ? harness.backend.baseUrl() : text;
    const OAuth2Credentials::FullCredentials credentials{
        fakes::kClientId, fakes::kClientSecret,
        asTokenUrl ? text + "/oauth/token" : harness.backend.tokenUrl()};
    auto service = harness.builder().baseUrl(baseUrl).oAuth2Credentials(credentials).build();

    // Only that the call fails is asserted; which kind of failure comes back depends on which URL
    // holds the text.
    const auto failed = callRoute(*service, Route::Check);
    ASSERT_TRUE(failed.has_value());
    std::vector<std::string> texts{failed->toString(), credentials.toString()};
    for (const auto& message : harness.logger->messages())
      texts.push_back(message);
    // The exchange was logged, with its URL or the token request's failure.
    EXPECT_GE(harness.logger->messages().size(), 1U);
    for (const auto& logged : texts)
      EXPECT_THAT(logged, Not(HasSubstr(kPassword)));
  }
}

// Each text breaks the URL form in one way: a '/', '?', '#' or second '@' after the password,
// something in front of the scheme, or angle brackets around the URL.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedUrlPasswordTest,
                         ::testing::Values(RefusedUrl{"SlashBeforeTheAt", "http://u:", "/d"},
                                           RefusedUrl{"QuestionMarkBeforeTheAt", "http://u:", "?d"},
                                           RefusedUrl{"HashBeforeTheAt", "http://u:", "#d"},
                                           RefusedUrl{"TwoAts", "http://u:", "@x"},
                                           RefusedUrl{"LeadingBlank", " http://u:", ""},
                                           RefusedUrl{"LeadingQuote", "\"http://u:", ""},
                                           RefusedUrl{"LeadingByteOrderMark",
                                                      "\xEF\xBB\xBFhttp://u:", ""},
                                           RefusedUrl{"AngleBrackets", "<http://u:", "/x>"}),
                         [](const auto& info) { return info.param.name; });

// Metadata headers come first in their given order, then the builder's API key. An x-api-key in
// the metadata is not replaced, so two are sent, the metadata's first.
TEST(ExchangeTest, HeadersAreMetadataInOrderThenTheApiKey) {
  ServiceHarness harness;
  auto service = harness.builder().build();
  // A call without metadata shows the base set: Content-Type then the API key.
  EXPECT_EQ(callRoute(*service, Route::Check, {}), std::nullopt);
  EXPECT_EQ(callRoute(*service, Route::Check,
                      {{"X-DeviceId", "dev-1"}, {"X-UserId", "user-1"}, {"x-api-key", "meta-key"}}),
            std::nullopt);

  auto recorded = harness.backend.requests(Route::Check);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_THAT(requestHeaderNames(recorded[0]), ElementsAre("Content-Type", "x-api-key"));
  EXPECT_THAT(recorded[0].headerValues("Content-Type"), ElementsAre("application/json"));
  EXPECT_THAT(requestHeaderNames(recorded[1]),
              ElementsAre("Content-Type", "X-DeviceId", "X-UserId", "x-api-key", "x-api-key"));
  EXPECT_THAT(recorded[1].headerValues("x-api-key"), ElementsAre("meta-key", fakes::kApiKey));
}

// Bodies are the request models as JSON with four-space indentation. Device params become objects
// with keys k and v. An empty value stays an empty string.
TEST(ExchangeTest, BodiesArePrettyPrintedModels) {
  ServiceHarness harness;
  auto service = harness.builder().build();
  ASSERT_TRUE(service->registerDevice({}, {}).has_value());
  ASSERT_TRUE(service->check({}, {}).has_value());
  ASSERT_TRUE(service->registerDevice({{"brand", "Acme"}, {"model", ""}}, {}).has_value());
  // The std::nullopt argument leaves its key out of the body, so only four keys are sent.
  ASSERT_TRUE(service->check({CheckResult("JAILBREAK_SANDBOX", "OK", 12, "USER", std::nullopt)}, {})
                  .has_value());

  auto registers = harness.backend.requests(Route::Register);
  auto checks = harness.backend.requests(Route::Check);
  ASSERT_EQ(registers.size(), 2u);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(registers[0].body, "{\n    \"device_params\": []\n}");
  EXPECT_EQ(checks[0].body, "{\n    \"checks\": []\n}");
  EXPECT_EQ(registers[1].body,
            "{\n    \"device_params\": [\n        {\n            \"k\": \"brand\",\n"
            "            \"v\": \"Acme\"\n        },\n        {\n            \"k\": \"model\",\n"
            "            \"v\": \"\"\n        }\n    ]\n}");
  EXPECT_EQ(checks[1].body,
            "{\n    \"checks\": [\n        {\n            \"check_type\": \"JAILBREAK_SANDBOX\",\n"
            "            \"status\": \"OK\",\n            \"duration_ms\": 12,\n"
            "            \"triggered_by\": \"USER\"\n        }\n    ]\n}");
}

// Scripted answers are decoded into the response models, nested check entries included.
TEST(ExchangeTest, AnswersAreDecoded) {
  ServiceHarness harness;
  harness.backend.script(Route::Register, Answer::json(200, kDeviceAnswer));
  harness.backend.script(Route::Check, Answer::json(200, kCheckAnswer));
  auto service = harness.builder().build();
  auto device = service->registerDevice({}, {});
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(device->applicationBundle(), "dev-1");
  ASSERT_EQ(device->checks().size(), 1u);
  EXPECT_EQ(device->checks()[0].checkType(), "JAILBREAK_SANDBOX");
  auto verdict = service->check({}, {});
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(verdict->action(), "SAFE");
  EXPECT_EQ(verdict->ticket(), "t-1");
}

// What a call ends in: success, an ApiFailure with this error, or an UnknownFailure whose text
// starts with this.
struct Outcome {
  enum Kind { Success, Api, Unknown } kind;
  // The error code for Api. For Unknown, the start the failure text must have.
  std::string code;
  std::string description;
  static Outcome success() { return {Success, "", ""}; }
  static Outcome api(std::string code, std::string description = "") {
    return {Api, std::move(code), std::move(description)};
  }
  static Outcome unknown(std::string text) { return {Unknown, std::move(text), ""}; }
};

// An Api outcome must carry no message and no cause, and an Unknown one must carry a cause.
// Outcome::unknown("") therefore checks only the kind and the cause, since every text starts with
// "".
void expectOutcome(const std::optional<Failure>& failure, const Outcome& expected) {
  switch (expected.kind) {
    case Outcome::Success:
      // failure is dereferenced only in the streamed message, which gtest builds only when the
      // expectation fails, that is when failure holds a value.
      EXPECT_EQ(failure, std::nullopt) << failure->toString();
      break;
    case Outcome::Api:
      ASSERT_TRUE(failure && failure->isApiFailure()) << (failure ? failure->toString() : "ok");
      EXPECT_EQ(failure->apiFailure()->error(), ErrorResponse(expected.code, expected.description));
      EXPECT_EQ(failure->message(), std::nullopt);
      EXPECT_EQ(failure->cause(), nullptr);
      break;
    case Outcome::Unknown:
      ASSERT_TRUE(failure && failure->isUnknownFailure()) << (failure ? failure->toString() : "ok");
      EXPECT_THAT(failure->toString(), StartsWith(expected.code));
      EXPECT_NE(failure->cause(), nullptr);
      break;
  }
}

struct AnswerCase {
  std::string name;
  Route route;
  Answer answer;
  Outcome outcome;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AnswerMappingTest : public ::testing::TestWithParam<AnswerCase> {};

// The builder gets no credentials, so no answer, a 401 included, may lead to a token request or
// touch the store.
TEST_P(AnswerMappingTest, MapsStatusAndBody) {
  ServiceHarness harness;
  harness.backend.script(GetParam().route, GetParam().answer);
  auto service = harness.builder().build();
  expectOutcome(callRoute(*service, GetParam().route), GetParam().outcome);
  EXPECT_EQ(harness.backend.count(Route::Token), 0u);
  EXPECT_EQ(harness.store->calls().total(), 0);
}

// Used with and without a stated Content-Length, to show that the length header decides whether an
// error body is read.
const std::string kErrorBody = R"({"error_code":"not-found","description":"no such app"})";

// An answer written byte for byte: `head` holds the status line and header lines, each ending in
// CRLF; the body follows the empty line.
Answer rawAnswer(const std::string& head, const std::string& body = "") {
  // Connection: close is appended to every head, so an answer without framing headers ends when
  // the back end closes.
  return Answer::raw(head + "Connection: close\r\n\r\n" + body);
}

// Frames the body as one chunk followed by the closing zero-size chunk. The size is written in
// hex, so a 20-byte body gets the size line "14".
std::string chunk(const std::string& body) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

// Statuses 200 to 299 are success, 300 and up are errors. An error body is decoded only when a
// Content-Length is stated; otherwise the code is "error-" plus the status with an empty
// description. An error body that does not decode, or lacks its description, ends in
// UnknownFailure. Success bodies are decoded leniently and ignore unknown keys, but an empty body
// or a missing required key fails. A 304 stating a length gets no body and also ends in
// UnknownFailure.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerMappingTest,
    ::testing::Values(
        AnswerCase{"Status200", Route::Check, Answer::json(200, kCheckAnswer), Outcome::success()},
        AnswerCase{"Status299", Route::Check, Answer::json(299, kCheckAnswer), Outcome::success()},
        AnswerCase{"Status300", Route::Check, Answer::json(300, kErrorBody),
                   Outcome::api("not-found", "no such app")},
        AnswerCase{"ErrorBodyWithLength", Route::Register, Answer::json(500, kErrorBody),
                   Outcome::api("not-found", "no such app")},
        AnswerCase{"ErrorBodyChunked", Route::Register, Answer::json(500, kErrorBody).chunked(),
                   Outcome::api("error-500")},
        AnswerCase{"ErrorWithoutBody", Route::Check, Answer::json(503, ""),
                   Outcome::api("error-503")},
        // "Content-Length" decides, as sent, even where the framing ignores it.
        AnswerCase{"ChunkedErrorBodyWithLength", Route::Check,
                   rawAnswer("HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n"
                             "Content-Length: 44\r\n",
                             chunk(kErrorBody)),
                   Outcome::api("not-found", "no such app")},
        AnswerCase{"NotModifiedWithLength", Route::Check,
                   rawAnswer("HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n"),
                   Outcome::unknown("")},
        AnswerCase{"ErrorWithLengthZero", Route::Check,
                   rawAnswer("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"),
                   Outcome::api("error-502")},
        AnswerCase{"LengthRefusedByTheTransport", Route::Check,
                   rawAnswer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: -5\r\n"),
                   Outcome::unknown("Weird server reply: Invalid Content-Length")},
        AnswerCase{"UnauthorizedWithoutCredentials", Route::Check, Answer::unauthorized(),
                   Outcome::api("error-401")},
        AnswerCase{
            "ForbiddenUser", Route::Register, Answer::forbiddenUser(),
            Outcome::api("forbidden-user", "The API key is not allowed to use this service")},
        AnswerCase{"UnlistedCode", Route::Check,
                   Answer::json(409, R"({"error_code":"brand-new","description":""})"),
                   Outcome::api("brand-new")},
        AnswerCase{"ErrorBodyWithoutDescription", Route::Check,
                   Answer::json(400, R"({"error_code":"invalid-param"})"), Outcome::unknown("")},
        AnswerCase{"ErrorBodyNotJson", Route::Check, Answer::json(502, "<html>bad gateway</html>"),
                   Outcome::unknown("")},
        AnswerCase{"UnknownKeys", Route::Check,
                   Answer::json(200, R"({"action":"SAFE","ticket":"t","extra":{"x":[1]}})"),
                   Outcome::success()},
        AnswerCase{"LenientBody", Route::Register,
                   Answer::json(200,
                                "{application_bundle: dev-1, checks: [{check_type: "
                                "JAILBREAK_SANDBOX, configuration: {enabled: \"true\"}}]}"),
                   Outcome::success()},
        AnswerCase{"EmptySuccessBody", Route::Check, Answer::json(200, ""), Outcome::unknown("")},
        AnswerCase{"MissingRequiredKey", Route::Check, Answer::json(200, R"({"action":"SAFE"})"),
                   Outcome::unknown("")},
        AnswerCase{"MalformedBody", Route::Register, Answer::json(200, R"({"application_bundle":)"),
                   Outcome::unknown("")},
        AnswerCase{"TruncatedBody", Route::Check, Answer::json(200, kCheckAnswer).truncated(),
                   Outcome::unknown("Transferred a partial file")}),
    [](const auto& info) { return info.param.name; });

// A required key is missing, so decoding fails.
TEST(ExchangeTest, DecodingFailuresCarryTheDecodingError) {
  ServiceHarness harness;
  harness.backend.script(Route::Check, Answer::json(200, R"({"action":"SAFE"})"));
  auto result = harness.builder().build()->check({}, {});
  ASSERT_FALSE(result.has_value());
  // The UnknownFailure keeps the JsonDecodingError as its cause. message() is the error's text,
  // and toString() repeats it after the type name.
  const auto* failure = result.error().unknownFailure();
  ASSERT_NE(failure, nullptr);
  try {
    // Rethrowing the stored exception_ptr lets the test catch the cause by its type.
    std::rethrow_exception(failure->cause());
  } catch (const JsonDecodingError& e) {
    EXPECT_EQ(failure->message(), std::string(e.what()));
    EXPECT_EQ(failure->toString(), std::string(e.what()) + " - JsonDecodingError: " + e.what());
  } catch (...) {
    ADD_FAILURE() << "the cause is no JsonDecodingError";
  }
}

TEST(ExchangeTest, StatusBelow200IsAFailure) {
  // No HTTP/1.1 server can send a final 1xx answer, so this one comes from a scripted engine.
  auto engine = std::make_shared<fakes::CountingEngine>([](const HttpRequest&) {
    // A decodable error body with status 199 ends as an ApiFailure with that body's code and
    // description, just as 300 and up do.
    return HttpResponse{199, {}, R"({"error_code":"early","description":"d"})", 41};
  });
  ServiceHarness harness;
  auto service = harness.builder().engine(engine).build();
  expectOutcome(callRoute(*service, Route::Check), Outcome::api("early", "d"));
  // One engine call: the failure leads to no resend.
  EXPECT_EQ(engine->requests(), 1);
}

struct NoAnswerCase {
  std::string name;
  Metadata metadata;
  std::optional<Answer> answer;  // none: nothing listens
  // Text the failure's toString() must contain.
  std::string text;
  friend void PrintTo(const NoAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class NoAnswerTest : public ::testing::TestWithParam<NoAnswerCase> {};

TEST_P(NoAnswerTest, EndsInUnknownFailure) {
  ServiceHarness harness;
  HttpEngineSettings settings;
  // Bounds the wait, so the answer delayed by 60 s ends in a timeout well before it arrives.
  settings.requestTimeout = 300ms;
  auto builder = harness.builder().engine(std::make_shared<CurlHttpEngine>(settings));
  if (GetParam().answer)
    harness.backend.script(Route::Check, *GetParam().answer);
  else
    harness.backend.stop();
  auto result = builder.build()->check({}, GetParam().metadata);
  ASSERT_FALSE(result.has_value());
  ASSERT_TRUE(result.error().isUnknownFailure());
  EXPECT_THAT(result.error().toString(), HasSubstr(GetParam().text));
}

// A line break in a header value is refused before anything is sent, as an invalid_argument naming
// the header. The other two cases end in transport errors carrying libcurl's own texts.
INSTANTIATE_TEST_SUITE_P(
    NoAnswers, NoAnswerTest,
    ::testing::Values(
        NoAnswerCase{"TimeOut",
                     {},
                     Answer::json(200, kCheckAnswer).withDelay(60s),
                     "HttpTransportError: Timeout was reached"},
        NoAnswerCase{"NothingListens", {}, std::nullopt, "HttpTransportError: Couldn't connect"},
        NoAnswerCase{"HeaderWithLineBreak",
                     {{"X-UserId", "u\r\nX-Injected: yes"}},
                     Answer::json(200, kCheckAnswer),
                     "invalid_argument: Header value of 'X-UserId'"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentavo::client
