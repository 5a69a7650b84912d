// The core against a back end that answers at random: 401s, server errors with and without
// bodies, malformed and cut JSON, cut transfers, reset connections and answers that come after
// the client's shortened time-out. Every pass must end in a verdict or a failure handed to the
// observer, and a run must leave no descriptor or thread behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/core_run.hpp"
#include "tests/process_resources.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"
#include "zentavo/test-backend/chaos.hpp"

namespace zentavo::reliability {
namespace {

using testbackend::Fault;
using ::testing::AnyOf;
using ::testing::Each;
using ::testing::Ne;
using ::testing::StartsWith;

// The client's time-outs in these runs (request, connect and socket alike).
constexpr std::chrono::milliseconds kPassTimeout{300};
// Passes started together, before the run waits for their outcomes.
constexpr std::size_t kOverlap = 10;

testbackend::ChaosConfig chaos(std::uint64_t seed) {
  testbackend::ChaosConfig config;
  config.seed = seed;
  config.faultRate = 0.5;
  config.delay = 2 * kPassTimeout;
  return config;
}

CoreRunOptions shortTimeouts() {
  CoreRunOptions options;
  options.transport = {kPassTimeout, kPassTimeout, kPassTimeout};
  return options;
}

class ChaosPassesTest : public ::testing::Test {
 protected:
  static testbackend::BackendConfig backendConfig() {
    return core::testing::CoreStartSetting::backendConfig(
        {"JAILBREAK_SANDBOX", "TRANSPORT_VPN", "LOCATION_MOCK"});
  }

  // One start registered with the protocol's answers, then `passes` check requests, kOverlap at a
  // time, while the back end answers at random. Gives every delivery, the INIT pass's first.
  std::vector<std::string> runPasses(testbackend::TestBackend& backend, std::size_t passes,
                                     std::uint64_t seed) {
    auto observer = std::make_shared<CountingObserver>();
    {
      CoreRun run(backend, shortTimeouts());
      run.start(observer);
      EXPECT_TRUE(observer->waitFor(1)) << "the registration never ended";
      backend.setChaos(chaos(seed));
      for (std::size_t started = 0; started < passes;) {
        const std::size_t batch = std::min(kOverlap, passes - started);
        for (std::size_t i = 0; i < batch; ++i)
          run.check(observer);
        started += batch;
        if (!observer->waitFor(1 + started)) {
          ADD_FAILURE() << "passes without an outcome after " << started << " were started";
          break;
        }
      }
      backend.setChaos(std::nullopt);
    }
    return observer->deliveries();
  }

  // Starts that each meet the random answers from their registration on; each start's
  // registration and one check request end in an outcome.
  std::vector<std::string> runChaoticStarts(testbackend::TestBackend& backend, int starts,
                                            std::uint64_t seed) {
    std::vector<std::string> deliveries;
    for (int start = 0; start < starts; ++start) {
      backend.setChaos(chaos(seed + static_cast<std::uint64_t>(start)));
      auto observer = std::make_shared<CountingObserver>();
      {
        CoreRun run(backend, shortTimeouts());
        run.start(observer);
        EXPECT_TRUE(observer->waitFor(1)) << "start " << start << ": the registration never ended";
        run.check(observer);
        EXPECT_TRUE(observer->waitFor(2)) << "start " << start << ": the check has no outcome";
      }
      const auto seen = observer->deliveries();
      EXPECT_EQ(seen.size(), 2U) << "start " << start;
      deliveries.insert(deliveries.end(), seen.begin(), seen.end());
    }
    backend.setChaos(std::nullopt);
    return deliveries;
  }

  core::testing::CoreStartSetting setting_;
};

// Passes of the core under faults, measured from a process that has made one start already:
// what a process sets up once (libcurl, OpenSSL, the logging facade) is not counted as growth.
TEST_F(ChaosPassesTest, AThousandPassesEachEndInAnOutcomeAndLeaveNothingOpen) {
  testbackend::TestBackend backend(backendConfig());
  runPasses(backend, 2 * kOverlap, 1);
  ASSERT_TRUE(backend.waitUntilIdle(kGuard));
  const auto before = ProcessResources::now();
  ASSERT_GT(before.descriptorCount(), 0);
  ASSERT_GT(before.threads, 1);
  const std::size_t requestsBefore = backend.requests().size();

  const auto deliveries = runPasses(backend, 1000, 20240611);

  ASSERT_TRUE(backend.waitUntilIdle(kGuard));
  const auto after = ProcessResources::now();
  EXPECT_EQ(after.descriptors, before.descriptors)
      << "before: " << before.describe() << "\nafter: " << after.describe();
  EXPECT_EQ(after.threads, before.threads);

  ASSERT_EQ(deliveries.size(), 1001U);
  EXPECT_EQ(deliveries.front().rfind("SAFE/", 0), 0U) << deliveries.front();
  EXPECT_THAT(deliveries, Each(AnyOf(StartsWith("SAFE/ticket-"), StartsWith("error "))));
  EXPECT_THAT(deliveries, Each(Ne("error NotInitialized")));
  const auto verdicts = std::count_if(deliveries.begin(), deliveries.end(),
                                      [](const auto& d) { return d.rfind("SAFE/", 0) == 0; });
  EXPECT_GT(verdicts, 1);
  EXPECT_LT(verdicts, 1001);

  // The run met every kind of fault.
  std::set<Fault> met;
  const auto requests = backend.requests();
  for (std::size_t i = requestsBefore; i < requests.size(); ++i)
    met.insert(requests[i].fault);
  for (Fault fault : testbackend::allFaults())
    EXPECT_TRUE(met.count(fault)) << "no request drew " << testbackend::toString(fault);
}

TEST_F(ChaosPassesTest, StartsUnderFaultsEachEndInAnOutcomeAndLeaveNothingOpen) {
  testbackend::TestBackend backend(backendConfig());
  runPasses(backend, 2 * kOverlap, 1);
  ASSERT_TRUE(backend.waitUntilIdle(kGuard));
  const auto before = ProcessResources::now();

  const auto deliveries = runChaoticStarts(backend, 25, 5000);

  ASSERT_TRUE(backend.waitUntilIdle(kGuard));
  const auto after = ProcessResources::now();
  EXPECT_EQ(after.descriptors, before.descriptors)
      << "before: " << before.describe() << "\nafter: " << after.describe();
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_THAT(deliveries, Each(AnyOf(StartsWith("SAFE/ticket-"), StartsWith("error "))));
  // Some registrations failed and answered the check with NotInitialized; some went through.
  EXPECT_THAT(deliveries, ::testing::Contains("error NotInitialized"));
  EXPECT_THAT(deliveries, ::testing::Contains(StartsWith("SAFE/ticket-")));
}

}  // namespace
}  // namespace zentavo::reliability
