// Fifty passes whose submissions the back end refuses together with 401: the client fetches one
// new token for all of them, and every pass gets its verdict with it.

#include <gtest/gtest.h>

#include <memory>

#include "tests/core_run.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using testbackend::Route;

constexpr std::size_t kPasses = 50;

TEST(OverlappingRefusalsTest, FiftyRefusedPassesShareOneTokenRequest) {
  core::testing::CoreStartSetting setting;
  auto config =
      core::testing::CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX", "TRANSPORT_VPN"});
  testbackend::TestBackend backend(config);

  // Enough workers for every submission to be in flight at once.
  CoreRunOptions options;
  options.workerThreads = kPasses + 8;
  auto observer = std::make_shared<CountingObserver>();
  CoreRun run(backend, options);
  run.start(observer);
  ASSERT_TRUE(observer->waitFor(1));
  ASSERT_EQ(observer->deliveries().front(), "SAFE/ticket-1");
  const std::size_t tokensBefore = backend.count(Route::Token);
  const std::size_t checksBefore = backend.count(Route::Check);

  // The token the client holds is refused from now on, and no submission is answered before all
  // fifty have arrived with it.
  backend.revokeTokens();
  backend.holdUntil(Route::Check, kPasses);
  for (std::size_t i = 0; i < kPasses; ++i)
    run.check(observer);
  ASSERT_TRUE(observer->waitFor(1 + kPasses));

  EXPECT_EQ(backend.count(Route::Token) - tokensBefore, 1U);
  // Each submission refused once and sent once more with the new token.
  EXPECT_EQ(backend.count(Route::Check) - checksBefore, 2 * kPasses);
  EXPECT_EQ(observer->verdicts(), 1 + kPasses);
}

}  // namespace
}  // namespace zentavo::reliability
