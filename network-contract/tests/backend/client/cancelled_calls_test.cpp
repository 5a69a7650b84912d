// A call whose cancellation comes while it is under way: it ends with the abandonment, and sends,
// stores and logs nothing more (no token request, no second send, no failure line).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

#include "zentavo/network-contract/backend/client/default_api_service.hpp"
#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/network-contract/testing/counting_engine.hpp"
#include "zentavo/network-contract/testing/service_harness.hpp"

namespace zentavo::client {
namespace {

using namespace std::chrono_literals;
using fakes::CountingEngine;
using fakes::ServiceHarness;
using testbackend::Route;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// What a case works with: it runs `call` and cancels `cancellation` at its moment.
struct Scene {
  ServiceHarness& harness;
  Cancellation& cancellation;
  // Sees each answer before the client does.
  std::function<void(const HttpResponse&)>& onAnswer;
  std::function<void()> call;
};

struct CancelledCallCase {
  std::string name;
  std::function<void(Scene&)> cancelDuring;
  // Token requests that reached the token endpoint before the cancellation (each refresh removed
  // the stored token first).
  std::size_t tokenRequests;
  friend void PrintTo(const CancelledCallCase& c, std::ostream* os) { *os << c.name; }
};

class CancelledCallTest : public ::testing::TestWithParam<CancelledCallCase> {};

TEST_P(CancelledCallTest, SendsStoresAndLogsNothingMore) {
  ServiceHarness harness(true);  // no token stored: the registration is refused with 401
  auto cancellation = std::make_shared<Cancellation>();
  auto inner = std::make_shared<CurlHttpEngine>();
  std::function<void(const HttpResponse&)> onAnswer = [](const HttpResponse&) {};
  auto engine = std::make_shared<CountingEngine>([&](const HttpRequest& request) {
    HttpResponse response = inner->execute(request);
    onAnswer(response);
    return response;
  });
  auto service = harness.builder()
                     .oAuth2Credentials(harness.credentials())
                     .engine(engine)
                     .cancellation(cancellation)
                     .build();

  std::optional<Result<DeviceResponse, Failure>> result;
  Scene scene{harness, *cancellation, onAnswer, [&] { result = service->registerDevice({}, {}); }};
  GetParam().cancelDuring(scene);

  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_THAT(result->error().toString(), HasSubstr("HttpTransferAbandoned"));
  EXPECT_EQ(harness.backend.count(Route::Register), 1u);
  EXPECT_EQ(harness.backend.count(Route::Token), GetParam().tokenRequests);
  EXPECT_EQ(harness.store->calls().removals, static_cast<int>(GetParam().tokenRequests));
  EXPECT_EQ(harness.store->calls().writes, 0);
  EXPECT_THAT(harness.logger->messages(), Not(Contains(HasSubstr("failed with exception"))));
  EXPECT_THAT(harness.logger->messages(), Not(Contains(StartsWith("Could not retrieve token"))));
  // Nothing more goes out afterwards either.
  EXPECT_FALSE(service->check({}, {}).has_value());
  EXPECT_EQ(engine->requests(), static_cast<int>(1 + GetParam().tokenRequests));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CancelledCallTest,
    ::testing::Values(
        // The 401 has arrived: no token request follows, and no second send.
        CancelledCallCase{"AsTheRefusalArrives",
                          [](Scene& scene) {
                            scene.onAnswer =
                                [&cancellation = scene.cancellation](const HttpResponse& response) {
                                  if (response.status == 401)
                                    cancellation.cancel();
                                };
                            scene.call();
                          },
                          0},
        // The token request waits for its answer: it ends, and no second send follows.
        CancelledCallCase{"WhileTheTokenRequestWaits",
                          [](Scene& scene) {
                            scene.harness.backend.holdUntil(Route::Token, 2);
                            auto running = std::async(std::launch::async, scene.call);
                            EXPECT_TRUE(
                                scene.harness.backend.waitForRequests(Route::Token, 1, 10s));
                            scene.cancellation.cancel();
                            running.get();
                          },
                          1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentavo::client
