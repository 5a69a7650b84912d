// Calls that a host makes in a row from one thread through the public API take effect in the order
// of the calls: of many checks only the last one's completion hears the verdicts, and of user ids
// set one after the other the last one is what the next check request carries. Each is
// repeated many times, since calls that race one another fall in the wrong order only now and
// then.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/core_run.hpp"
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using core::testing::CoreStartSetting;
using testbackend::Route;
using testbackend::TestBackend;

// The verdicts that numbered completions received, each as (completion, ticket number), in order
// of arrival. The completions keep the tally alive: the SDK holds the latest one for good.
class Tally : public std::enable_shared_from_this<Tally> {
 public:
  struct Verdict {
    int completion;
    std::size_t ticket;  // n of the back end's "ticket-n"; 0 for an error
  };

  sdk::CheckCompletion completion(int number) {
    return [self = shared_from_this(), number](sdk::CheckOutcome outcome) {
      std::size_t ticket = 0;
      if (outcome.has_value()) {
        const std::string& signature = outcome->signature();
        ticket = std::stoul(signature.substr(signature.find('-') + 1));
      }
      {
        std::lock_guard lock(self->mutex_);
        self->verdicts_.push_back({number, ticket});
      }
      self->arrived_.notify_all();
    };
  }

  // The verdicts whose ticket is above `ticketsBefore`, once there are `count` of them; nothing
  // when the guard runs out first.
  std::vector<Verdict> waitForTicketsAbove(std::size_t ticketsBefore, std::size_t count) {
    std::unique_lock lock(mutex_);
    std::vector<Verdict> found;
    arrived_.wait_for(lock, kGuard, [&] {
      found.clear();
      for (const auto& verdict : verdicts_) {
        if (verdict.ticket > ticketsBefore)
          found.push_back(verdict);
      }
      return found.size() >= count;
    });
    return found;
  }

 private:
  std::mutex mutex_;  // guards verdicts_
  std::condition_variable arrived_;
  std::vector<Verdict> verdicts_;
};

class CallingOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The SDK's engines outlive each test; so do the data folder and platform they were made on.
    static CoreStartSetting* const setting = new CoreStartSetting();
    (void)setting;
    sdk::startMainThread();
  }

  // A back end without client credentials (no token round, so each check request earns the next
  // ticket) that asks for one check, whose result later passes reuse.
  static testbackend::BackendConfig backendConfig() {
    testbackend::BackendConfig config;
    config.apiKey = CoreStartSetting::kApiKey;
    config.checks = {"JAILBREAK_SANDBOX"};
    return config;
  }

  // Starts the SDK against `backend` and waits until the start's own pass has sent its check
  // request: from then on every check request comes from a pass that the test asked for.
  static void start(const TestBackend& backend) {
    ASSERT_TRUE(sdk().initialize(backend.baseUrl(), CoreStartSetting::kApiKey, "", "", "").started);
    ASSERT_TRUE(backend.waitForRequests(Route::Check, 1, kGuard));
  }

  static sdk::DovraSDK& sdk() { return sdk::DovraSDK::sharedDovraSDK(); }
};

// The back end answers no check request of a round before all of them have arrived, so every
// verdict of the round comes after the SDK has taken the round's last check: each one reaches the
// last completion, whatever the timing.
TEST_F(CallingOrderTest, OfChecksInARowOnlyTheLastCompletionHearsTheVerdicts) {
  // Not more checks than the worker threads can hold while their requests wait for the others.
  constexpr int kChecks = 6;
  constexpr int kRounds = 100;
  TestBackend backend(backendConfig());
  start(backend);

  for (int round = 0; round < kRounds; ++round) {
    const std::size_t ticketsBefore = backend.count(Route::Check);
    backend.holdUntil(Route::Check, kChecks);
    auto tally = std::make_shared<Tally>();
    for (int i = 0; i < kChecks; ++i)
      sdk().check(tally->completion(i));

    const auto verdicts = tally->waitForTicketsAbove(ticketsBefore, kChecks);
    ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(kChecks)) << "round " << round;
    for (const auto& verdict : verdicts)
      ASSERT_EQ(verdict.completion, kChecks - 1) << "round " << round;
  }
}

// Pairs of user ids, and in every tenth round a run of them, which the SDK takes in one go.
TEST_F(CallingOrderTest, OfUserIdsInARowTheCheckRequestCarriesTheLast) {
  constexpr int kRounds = 200;
  TestBackend backend(backendConfig());
  start(backend);

  for (int round = 0; round < kRounds; ++round) {
    const std::size_t ticketsBefore = backend.count(Route::Check);
    const std::string later = "b-" + std::to_string(round);
    auto tally = std::make_shared<Tally>();
    for (int i = 0; i < (round % 10 == 9 ? 30 : 1); ++i)
      sdk().setUserId("a-" + std::to_string(round) + "-" + std::to_string(i));
    sdk().setUserId(later);
    sdk().check(tally->completion(round));

    ASSERT_EQ(tally->waitForTicketsAbove(ticketsBefore, 1).size(), 1U) << "round " << round;
    const auto checks = backend.requests(Route::Check);
    ASSERT_EQ(checks.size(), ticketsBefore + 1) << "round " << round;
    ASSERT_EQ(checks.back().header("X-UserId"), later) << "round " << round;
  }
}

}  // namespace
}  // namespace zentavo::reliability
