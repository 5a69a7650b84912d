// The test back end's random mode as a client meets it: each fault that a request draws is what
// arrives on the wire, and a seed always draws the same sequence.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/test-backend/chaos.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::reliability {
namespace {

using testbackend::Fault;

// Long enough for a loaded machine (two cores under a sanitizer) to answer every request that is
// not held; a held one waits three times as long.
constexpr std::chrono::milliseconds kTimeout{1000};

// What came back for one request: an answer, or no complete answer at all.
struct Outcome {
  std::optional<client::HttpResponse> response;
  bool answered() const { return response.has_value(); }
  int status() const { return response->status; }
  bool isJson() const { return nlohmann::json::accept(response->body); }
  bool declaresLength() const { return response->contentLength && *response->contentLength > 0; }
};

bool serverError(const Outcome& o) {
  return o.answered() && o.status() >= 500 && o.status() <= 599;
}

// What each fault must look like to the client.
const std::map<Fault, std::function<bool(const Outcome&)>>& expectations() {
  static const std::map<Fault, std::function<bool(const Outcome&)>> table{
      {Fault::None,
       [](const Outcome& o) { return o.answered() && o.status() == 200 && o.isJson(); }},
      {Fault::Unauthorized,
       [](const Outcome& o) {
         return o.answered() && o.status() == 401 && o.response->body.empty();
       }},
      {Fault::ServerErrorWithBody,
       [](const Outcome& o) { return serverError(o) && o.declaresLength() && o.isJson(); }},
      {Fault::ServerErrorWithoutBody,
       [](const Outcome& o) { return serverError(o) && o.response->body.empty(); }},
      {Fault::ServerErrorChunked,
       [](const Outcome& o) { return serverError(o) && !o.response->contentLength && o.isJson(); }},
      {Fault::MalformedJson,
       [](const Outcome& o) { return o.answered() && o.status() == 200 && !o.isJson(); }},
      {Fault::TruncatedJson,
       [](const Outcome& o) { return o.answered() && o.status() == 200 && !o.isJson(); }},
      {Fault::TruncatedTransfer, [](const Outcome& o) { return !o.answered(); }},
      {Fault::ConnectionReset, [](const Outcome& o) { return !o.answered(); }},
      // Held beyond the client's time-out.
      {Fault::Delay, [](const Outcome& o) { return !o.answered(); }},
  };
  return table;
}

TEST(ChaosBackendTest, EachDrawnFaultIsWhatTheClientReceives) {
  testbackend::BackendConfig config;
  testbackend::ChaosConfig chaos;
  chaos.seed = 7;
  chaos.faultRate = 0.8;
  chaos.delay = 3 * kTimeout;
  config.chaos = chaos;
  testbackend::TestBackend backend(config);
  client::CurlHttpEngine engine({kTimeout, kTimeout, kTimeout});

  std::vector<Outcome> outcomes;
  for (int i = 0; i < 80; ++i) {
    // A connection per request: libcurl sends a request once more, unseen by its caller, when a
    // reused connection dies before any answer, and the record would no longer pair up.
    client::HttpRequest request{"POST",
                                backend.baseUrl() + "/device/pkg/1.0/check",
                                {{"Content-Type", "application/json"}, {"Connection", "close"}},
                                R"({"checks": []})"};
    Outcome outcome;
    try {
      outcome.response = engine.execute(request);
    } catch (const client::HttpTransportError&) {
    }
    outcomes.push_back(std::move(outcome));
  }

  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), outcomes.size());
  std::set<Fault> met;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Fault fault = requests[i].fault;
    met.insert(fault);
    EXPECT_TRUE(expectations().at(fault)(outcomes[i]))
        << "request " << i << " drew " << testbackend::toString(fault);
  }
  std::set<Fault> every(testbackend::allFaults().begin(), testbackend::allFaults().end());
  every.insert(Fault::None);
  EXPECT_EQ(met, every);
}

TEST(ChaosBackendTest, ASeedAlwaysDrawsTheSameSequence) {
  auto sequence = [](std::uint64_t seed, double rate) {
    testbackend::ChaosConfig chaos;
    chaos.seed = seed;
    chaos.faultRate = rate;
    std::vector<Fault> faults;
    for (std::uint64_t n = 0; n < 500; ++n)
      faults.push_back(testbackend::drawChaos(chaos, n).fault);
    return faults;
  };
  EXPECT_EQ(sequence(11, 0.5), sequence(11, 0.5));
  EXPECT_NE(sequence(11, 0.5), sequence(12, 0.5));
  EXPECT_THAT(sequence(11, 0.0), ::testing::Each(Fault::None));
  EXPECT_THAT(sequence(11, 1.0), ::testing::Each(::testing::Ne(Fault::None)));
}

TEST(ChaosBackendTest, ScriptedAnswersComeBeforeDrawsAndSwitchingOffEndsThem) {
  testbackend::BackendConfig config;
  testbackend::ChaosConfig chaos;
  chaos.faultRate = 1.0;
  chaos.delay = std::chrono::milliseconds(1);
  chaos.routes = {testbackend::Route::Check};
  testbackend::TestBackend backend(config);
  client::CurlHttpEngine engine;
  auto send = [&](const char* endpoint) {
    client::HttpRequest request{"POST",
                                backend.baseUrl() + "/device/pkg/1.0/" + endpoint,
                                {{"Content-Type", "application/json"}},
                                "{}"};
    try {
      engine.execute(request);
    } catch (const client::HttpTransportError&) {
    }
  };

  backend.setChaos(chaos);
  backend.script(testbackend::Route::Check, testbackend::Answer::json(200, "{}"));
  send("check");     // scripted
  send("check");     // drawn
  send("register");  // not a route of the random mode
  backend.setChaos(std::nullopt);
  send("check");

  std::vector<Fault> faults;
  for (const auto& request : backend.requests())
    faults.push_back(request.fault);
  ASSERT_EQ(faults.size(), 4U);
  EXPECT_EQ(faults[0], Fault::None);
  EXPECT_NE(faults[1], Fault::None);
  EXPECT_EQ(faults[2], Fault::None);
  EXPECT_EQ(faults[3], Fault::None);
}

}  // namespace
}  // namespace zentavo::reliability
