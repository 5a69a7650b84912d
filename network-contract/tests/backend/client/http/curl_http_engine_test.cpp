/*
 * Checks CurlHttpEngine against a local TestBackend that records each request and plays scripted
 * answers. The tests cover the exact request sent and the status, body and length handed back.
 * They also cover connection reuse and reconnection, transport failures raised as
 * HttpTransportError with libcurl's text, and header validation. Further cases cover a descriptor
 * shortage, the allowed schemes, concurrent use from several threads, and cancellation through a
 * shared Cancellation that ends transfers with HttpTransferAbandoned.
 */
#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"

#include "zentavo/network-contract/backend/client/http/cancellation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::client {
namespace {

using namespace std::chrono_literals;
using testbackend::Answer;
using testbackend::BackendConfig;
using testbackend::Route;
using testbackend::TestBackend;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// Builds a POST request with a "{}" body by default and no cancellation.
HttpRequest post(const std::string& url, HttpHeaders headers = {}, std::string body = "{}",
                 std::shared_ptr<Cancellation> cancellation = nullptr) {
  return HttpRequest{"POST", url, std::move(headers), std::move(body), std::move(cancellation)};
}

TEST(CurlHttpEngineTest, SendsMethodHeadersInOrderAndBody) {
  TestBackend backend;
  CurlHttpEngine engine;
  engine.execute(post(backend.baseUrl() + "/device/p/v/check",
                      {{"Content-Type", "application/json"},
                       {"x-api-key", "first"},
                       {"X-Empty", ""},
                       {"x-api-key", "second"}},
                      R"({"checks":[]})"));

  auto recorded = backend.requests(Route::Check);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].target, "/device/p/v/check");
  EXPECT_EQ(recorded[0].body, R"({"checks":[]})");
  EXPECT_THAT(recorded[0].headerValues("x-api-key"), ElementsAre("first", "second"));
  EXPECT_THAT(recorded[0].headerValues("X-Empty"), ElementsAre(""));
  // Header names as the backend received them, in wire order; positions are compared as iterators
  // into the same vector.
  auto names = recorded[0].headerNames();
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
  EXPECT_LT(at("Content-Type"), at("x-api-key"));
  EXPECT_LT(at("x-api-key"), at("X-Empty"));
  // The engine must add no header of its own such as Expect or Accept.
  EXPECT_EQ(at("Expect"), names.end());
  EXPECT_EQ(at("Accept"), names.end());
}

// contentLength is the Content-Length the engine reports, or nullopt when the answer had none.
struct EngineAnswerCase {
  std::string name;
  Answer answer;
  std::optional<std::int64_t> contentLength;
  friend void PrintTo(const EngineAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class CurlHttpEngineAnswerTest : public ::testing::TestWithParam<EngineAnswerCase> {};

TEST_P(CurlHttpEngineAnswerTest, HandsBackEveryStatusWithBodyAndLength) {
  TestBackend backend;
  backend.script(Route::Register, GetParam().answer);
  CurlHttpEngine engine;
  auto response = engine.execute(post(backend.baseUrl() + "/device/p/v/register"));
  EXPECT_EQ(response.status, GetParam().answer.status);
  EXPECT_EQ(response.body, GetParam().answer.body);
  EXPECT_EQ(response.contentLength, GetParam().contentLength);
  // Each scripted header comes back once, with its value unchanged.
  for (const auto& [name, value] : GetParam().answer.headers)
    EXPECT_THAT(headerValues(response.headers, name), ElementsAre(value));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CurlHttpEngineAnswerTest,
    ::testing::Values(EngineAnswerCase{"Ok", Answer::json(200, R"({"a":1})"), 7},
                      EngineAnswerCase{"ErrorWithLength", Answer::error(500, "unknown", "x"), 42},
                      EngineAnswerCase{"ErrorChunked", Answer::error(500, "unknown", "x").chunked(),
                                       std::nullopt},
                      EngineAnswerCase{"EmptyUnauthorized", Answer::unauthorized(), 0},
                      EngineAnswerCase{"Challenge", Answer::unauthorized("Basic realm=\"r\""), 0}),
    [](const auto& info) { return info.param.name; });

TEST(CurlHttpEngineTest, ReusesTheConnectionForTheNextRequest) {
  TestBackend backend;
  CurlHttpEngine engine;
  engine.execute(post(backend.baseUrl() + "/device/p/v/check"));
  engine.execute(post(backend.baseUrl() + "/device/p/v/check"));
  auto recorded = backend.requests(Route::Check);
  ASSERT_EQ(recorded.size(), 2u);
  // The same client port on both requests shows that one TCP connection carried both.
  EXPECT_EQ(recorded[0].clientPort, recorded[1].clientPort);
}

TEST(CurlHttpEngineTest, OpensANewConnectionWhenTheBackEndClosedItsKeepAlive) {
  BackendConfig config;
  // The backend closes the connection after two requests, so the third must reconnect and arrives
  // from a new port.
  config.keepAliveRequests = 2;
  TestBackend backend(config);
  CurlHttpEngine engine;
  for (int i = 0; i < 3; ++i)
    engine.execute(post(backend.baseUrl() + "/device/p/v/check"));
  auto recorded = backend.requests(Route::Check);
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].clientPort, recorded[1].clientPort);
  EXPECT_NE(recorded[1].clientPort, recorded[2].clientPort);
}

struct FailureCase {
  std::string name;
  HttpEngineSettings settings;
  std::optional<Answer> answer;  // none: nothing listens at the URL
  std::string message;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class CurlHttpEngineFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CurlHttpEngineFailureTest, ThrowsWhenNoCompleteAnswerArrives) {
  TestBackend backend;
  std::string url = backend.baseUrl() + "/device/p/v/register";
  // Without a scripted answer the backend is stopped, so nothing listens at the URL and the
  // connection is refused.
  if (GetParam().answer)
    backend.script(Route::Register, *GetParam().answer);
  else
    backend.stop();
  CurlHttpEngine engine(GetParam().settings);
  try {
    engine.execute(post(url));
    FAIL() << "no failure";
  } catch (const HttpTransportError& e) {
    // The expected texts are libcurl's error messages, so only a substring is checked.
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

// A 200 ms limit against a 60 s delayed answer makes the time-out fire long before the answer.
HttpEngineSettings shortRequestTimeout() {
  HttpEngineSettings settings;
  settings.requestTimeout = 200ms;
  return settings;
}

HttpEngineSettings shortSocketTimeout() {
  HttpEngineSettings settings;
  settings.socketTimeout = 200ms;
  return settings;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CurlHttpEngineFailureTest,
    ::testing::Values(FailureCase{"ConnectionRefused", {}, std::nullopt, "Couldn't connect"},
                      FailureCase{"RequestTimeout", shortRequestTimeout(),
                                  Answer::json(200, "{}").withDelay(60s), "Timeout was reached"},
                      FailureCase{"SocketTimeout", shortSocketTimeout(),
                                  Answer::json(200, "{}").withDelay(60s),
                                  "Socket timeout has expired"},
                      FailureCase{"TruncatedBody",
                                  {},
                                  Answer::json(200, R"({"action":"SAFE"})").truncated(),
                                  "Transferred a partial file"}),
    [](const auto& info) { return info.param.name; });

TEST(CurlHttpEngineTest, RefusesHeadersThatWouldBreakTheRequest) {
  CurlHttpEngine engine;
  // CR or LF in a value could smuggle in another header, and a name with a space or an empty name
  // is invalid. The error is invalid_argument rather than a transport error, even though nothing
  // listens at port 1.
  for (const auto& header : HttpHeaders{{"X-UserId", "a\r\nX-Injected: 1"},
                                        {"X-UserId", "a\nb"},
                                        {"Bad Name", "v"},
                                        {"", "v"}}) {
    EXPECT_THROW(engine.execute(post("http://127.0.0.1:1/", {header})), std::invalid_argument)
        << header.first;
  }
}

// With every descriptor of the process in use, the failure gives the system's reason: libcurl's
// own text says only that it could not connect.
TEST(CurlHttpEngineTest, ADescriptorShortageSaysSo) {
  CurlHttpEngine engine;
  // One request while descriptors are free, so that the undefined-behaviour sanitizer has checked
  // the engine's calls before: its first check of a call needs descriptors of its own.
  EXPECT_THROW(engine.execute(post("http://127.0.0.1:1/device/p/v/register")), HttpTransportError);
  // Capping the limit at 256 keeps the dup loop short.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  // Duplicates stderr until the process runs out of descriptors. errno is read right after the
  // failing dup, before any other call can change it.
  for (int fd = dup(STDERR_FILENO); fd >= 0; fd = dup(STDERR_FILENO))
    held.push_back(fd);
  const int shortage = errno;
  // Looked at only once descriptors are free again: a sanitizer's checks need some of their own.
  std::exception_ptr failure;
  try {
    engine.execute(post("http://127.0.0.1:1/device/p/v/register"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Descriptors and the limit are restored before any ASSERT, since a failing ASSERT returns early
  // and would leave the process without descriptors.
  for (int fd : held)
    close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_EQ(shortage, EMFILE);
  ASSERT_TRUE(failure) << "no failure";
  try {
    std::rethrow_exception(failure);
  } catch (const HttpTransportError& e) {
    // The message must hold the system's own text for EMFILE in parentheses.
    EXPECT_THAT(e.what(), HasSubstr("(" + std::generic_category().message(EMFILE) + ")"));
  }
}

TEST(CurlHttpEngineTest, RefusesSchemesOtherThanHttp) {
  CurlHttpEngine engine;
  // Only http URLs are allowed, so a file URL fails as a transport error.
  EXPECT_THROW(engine.execute(post("file:///etc/hostname")), HttpTransportError);
}

TEST(CurlHttpEngineConcurrencyTest, ServesConcurrentRequestsFromSeveralThreads) {
  TestBackend backend;
  constexpr int kThreads = 8;
  // The backend holds back Check answers, so all eight requests must be in flight on the one
  // engine at the same time.
  backend.holdUntil(Route::Check, kThreads);
  CurlHttpEngine engine;
  std::vector<std::future<int>> statuses;
  for (int i = 0; i < kThreads; ++i) {
    statuses.push_back(std::async(std::launch::async, [&] {
      return engine.execute(post(backend.baseUrl() + "/device/p/v/check", {}, R"({"checks":[]})"))
          .status;
    }));
  }
  for (auto& status : statuses)
    EXPECT_EQ(status.get(), 200);
  EXPECT_EQ(backend.count(Route::Check), static_cast<size_t>(kThreads));
}

// Transfers that wait for an answer that never comes end once their cancellation comes, and only
// theirs: a request of another cancellation on the same engine still gets its answer.
TEST(CurlHttpEngineCancellationTest, CancellingEndsTheTransfersThatWaitForTheirAnswer) {
  TestBackend backend;
  constexpr std::size_t kCancelled = 3;
  backend.holdUntil(Route::Register, 100);  // every registration waits until release()
  CurlHttpEngine engine;
  const std::string url = backend.baseUrl() + "/device/p/v/register";
  const std::string body = R"({"device_params": []})";
  auto cancelled = std::make_shared<Cancellation>();
  auto outcome = [&](std::shared_ptr<Cancellation> cancellation) {
    // The engine is shared by reference, and each task keeps its own copies of the URL, body and
    // cancellation. Success yields the status, abandonment yields "abandoned", and any other
    // exception yields its text.
    return std::async(std::launch::async, [&engine, url, body, cancellation]() -> std::string {
      try {
        return std::to_string(engine.execute(post(url, {}, body, cancellation)).status);
      } catch (const HttpTransferAbandoned&) {
        return "abandoned";
      } catch (const std::exception& e) {
        return e.what();
      }
    });
  };
  std::vector<std::future<std::string>> ending;
  for (std::size_t i = 0; i < kCancelled; ++i)
    ending.push_back(outcome(cancelled));
  auto other = outcome(std::make_shared<Cancellation>());
  // Cancels only once all four requests have reached the backend, so the cancellation hits
  // transfers already waiting for an answer.
  ASSERT_TRUE(backend.waitForRequests(Route::Register, kCancelled + 1, 10s));

  cancelled->cancel();
  // Long before any of the engine's time-outs.
  for (auto& transfer : ending) {
    ASSERT_EQ(transfer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(transfer.get(), "abandoned");
  }
  backend.release(Route::Register);
  EXPECT_EQ(other.get(), "200");
  // The engine still serves new requests after cancelled transfers.
  EXPECT_EQ(engine.execute(post(url, {}, body)).status, 200);
}

TEST(CurlHttpEngineCancellationTest, ARequestCancelledBeforeItsTransferIsNotSent) {
  TestBackend backend;
  CurlHttpEngine engine;
  auto cancellation = std::make_shared<Cancellation>();
  // The cancellation has fired before execute, so the request must fail before anything is sent
  // and the backend records nothing.
  cancellation->cancel();
  EXPECT_THROW(
      engine.execute(post(backend.baseUrl() + "/device/p/v/register", {}, "{}", cancellation)),
      HttpTransferAbandoned);
  EXPECT_TRUE(backend.requests().empty());
}

}  // namespace
}  // namespace zentavo::client
