// The SDK started again and again, as a host does that calls initialize() on every new
// configuration: each start stops the engine before it, so that one engine serves the host's
// checks, talks to the back end and holds descriptors and threads, however many starts there were.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/core_run.hpp"
#include "tests/process_resources.hpp"
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"
#include "zentavo/shared/testing/message_signal.hpp"
#include "zentavo/test-backend/chaos.hpp"

namespace zentavo::reliability {
namespace {

using core::testing::CoreStartSetting;
using core::testing::MessageSignal;
using testbackend::Route;
using testbackend::TestBackend;
using ::testing::Each;
using ::testing::SizeIs;
using ::testing::StartsWith;

// What completions received, as "safe/ticket-1" or "error:networkConnection", in order.
class Outcomes : public std::enable_shared_from_this<Outcomes> {
 public:
  sdk::CheckCompletion completion() {
    return [self = shared_from_this()](sdk::CheckOutcome outcome) {
      {
        std::lock_guard lock(self->mutex_);
        self->received_.push_back(outcome.has_value()
                                      ? std::string(sdk::caseName(outcome->actionType())) + "/" +
                                            outcome->signature()
                                      : "error:" + std::string(sdk::rawValue(outcome.error())));
      }
      self->arrived_.notify_all();
    };
  }
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kGuard, [&] { return received_.size() >= count; });
  }
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  mutable std::mutex mutex_;  // guards received_
  std::condition_variable arrived_;
  std::vector<std::string> received_;
};

class StartsAgainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The SDK's engines outlive each test; so do the data folder and platform they were made on.
    static CoreStartSetting* const setting = new CoreStartSetting();
    (void)setting;
    sdk::startMainThread();
  }

  // A back end whose verdicts carry `action`: "MONITOR" tells the first back end's from "SAFE".
  static testbackend::BackendConfig backendConfig(const char* action) {
    auto config = CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX"});
    config.action = action;
    return config;
  }

  static sdk::InitializeStatus start(const TestBackend& backend,
                                     std::optional<bool> debugLogging = std::nullopt) {
    std::optional<sdk::Params> params;
    if (debugLogging)
      params = sdk::Params{{"debugLoggingEnabled", *debugLogging}};
    return sdk().initialize(backend.baseUrl(), CoreStartSetting::kApiKey, backend.tokenUrl(),
                            CoreStartSetting::kClientId, CoreStartSetting::kClientSecret, params);
  }

  // Asks for a check and waits for its first outcome.
  static std::vector<std::string> checkOnce() {
    auto outcomes = std::make_shared<Outcomes>();
    sdk().check(outcomes->completion());
    EXPECT_TRUE(outcomes->waitFor(1)) << "no outcome";
    return outcomes->received();
  }

  static sdk::DovraSDK& sdk() { return sdk::DovraSDK::sharedDovraSDK(); }
};

TEST_F(StartsAgainTest, AfterThirtyStartsAndASwitchOnlyTheLastEngineServes) {
  TestBackend first(backendConfig("MONITOR"));
  TestBackend second(backendConfig("SAFE"));
  // Asks for no check: its engine takes the check below but runs no pass, so that the check's
  // verdicts can come from the engine that the switch to `second` starts only.
  auto emptyConfig = backendConfig("MONITOR");
  emptyConfig.checks.clear();
  TestBackend empty(emptyConfig);

  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(start(first).started);
  ASSERT_TRUE(start(empty).started);
  // Every engine of the first back end has stopped and let its connections go.
  ASSERT_TRUE(first.waitUntilIdle(kGuard));
  const std::size_t checksAtSwitch = first.count(Route::Check);
  auto outcomes = std::make_shared<Outcomes>();
  sdk().check(outcomes->completion());
  ASSERT_TRUE(start(second).started);

  ASSERT_TRUE(outcomes->waitFor(1));
  // A later check's verdict comes after every pass that could still reach the first completion.
  EXPECT_THAT(checkOnce(), ::testing::ElementsAre(StartsWith("safe/")));
  EXPECT_THAT(outcomes->received(), ::testing::ElementsAre(StartsWith("safe/")));
  EXPECT_EQ(first.count(Route::Check), checksAtSwitch);
}

// Starts replaced while their registrations wait on a back end that accepts and never answers,
// as many as there are worker threads: each stop ends its start's transfer, so the latest start's
// verdict does not wait for a worker until the request time-out (20 s) of a replaced start's
// registration frees one.
TEST_F(StartsAgainTest, StartsReplacedWhileTheirRegistrationsHangHoldNoWorker) {
  constexpr std::size_t kStalledStarts = core::Runtime::kWorkerThreads;
  TestBackend stalled(backendConfig("MONITOR"));
  stalled.holdUntil(Route::Register, 1000);  // no registration is answered
  TestBackend healthy(backendConfig("SAFE"));

  for (std::size_t i = 1; i <= kStalledStarts; ++i) {
    ASSERT_TRUE(start(stalled).started);
    sdk().check(std::make_shared<Outcomes>()->completion());
    // Its registration holds a worker until the start's stop ends it.
    ASSERT_TRUE(stalled.waitForRequests(Route::Register, i, kGuard)) << "start " << i;
  }
  const auto switched = std::chrono::steady_clock::now();
  ASSERT_TRUE(start(healthy).started);
  EXPECT_THAT(checkOnce(), ::testing::ElementsAre(StartsWith("safe/")));
  EXPECT_LT(std::chrono::steady_clock::now() - switched, std::chrono::seconds(5));
  // A replaced start sends nothing more.
  EXPECT_EQ(stalled.count(Route::Register), kStalledStarts);
}

// Descriptors and threads after many starts are those of one engine: every replaced engine lets
// its connections, its database and its tasks go once its registration has ended. SQLite keeps
// the descriptors of a closed connection (the database file and its -wal) open while another
// connection of the process uses the same file, and reuses them at the next open: replaced engines
// whose registrations overlapped leave at most those of two connections per worker thread,
// however many starts follow.
TEST_F(StartsAgainTest, TwoHundredStartsHoldWhatOneEngineHolds) {
  // A few descriptors or threads that come and go (a socket being closed, a worker winding down).
  constexpr int kSlack = 6;
  constexpr int kReusedDatabaseDescriptors = 4 * static_cast<int>(core::Runtime::kWorkerThreads);
  TestBackend first(backendConfig("SAFE"));
  TestBackend second(backendConfig("SAFE"));
  // One engine settled, with its connection and database open, as the measure.
  ASSERT_TRUE(start(first).started);
  EXPECT_THAT(checkOnce(), Each(StartsWith("safe/")));
  ASSERT_TRUE(start(second).started);
  ASSERT_TRUE(first.waitUntilIdle(kGuard));
  EXPECT_THAT(checkOnce(), Each(StartsWith("safe/")));
  const auto one = ProcessResources::now();

  // Twice: the bound that holds after 200 starts still holds after 400.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(start(first).started);
    ASSERT_TRUE(start(second).started);
    // Every engine of the first back end has let its connections go.
    ASSERT_TRUE(first.waitUntilIdle(kGuard));
    EXPECT_THAT(checkOnce(), Each(StartsWith("safe/")));

    const auto after = ProcessResources::now();
    EXPECT_LE(after.descriptorCount(), one.descriptorCount() + kReusedDatabaseDescriptors + kSlack)
        << "one engine: " << one.describe() << "\nafter: " << after.describe();
    EXPECT_LE(after.threads, one.threads + kSlack)
        << "one engine: " << one.describe() << "\nafter: " << after.describe();
  }
}

// Every public call from six threads at once, starts against a back end that answers at random
// among them; afterwards one start and one check still give a verdict.
TEST_F(StartsAgainTest, StartsAmongConcurrentCallsEndWithOneWorkingEngine) {
  constexpr int kThreads = 6;
  // Bounded in calls as in time: each check and notification queues work on the main queue, and a
  // loop without a count would queue more than the final check can get past in the guard's time.
  constexpr int kCallsPerThread = 600;
  constexpr auto kSpan = std::chrono::seconds(3);
  TestBackend faulty(backendConfig("SAFE"));
  testbackend::ChaosConfig chaos;
  chaos.seed = 18;
  chaos.delay = std::chrono::milliseconds(200);
  faulty.setChaos(chaos);
  TestBackend good(backendConfig("SAFE"));
  auto outcomes = std::make_shared<Outcomes>();

  const auto end = std::chrono::steady_clock::now() + kSpan;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int call = t; call < t + kCallsPerThread && std::chrono::steady_clock::now() < end;
           ++call) {
        switch (call % 8) {
          case 0:
            (void)start(faulty);
            break;
          case 1:
            (void)sdk().initialize("", "", "", "", "");  // refused
            break;
          case 2:
          case 3:
            sdk().check(outcomes->completion());
            break;
          case 4:
            sdk().setUserId("user-" + std::to_string(call));
            break;
          case 5:
            sdk::postWillResignActive();
            break;
          case 6:
            sdk::postDidBecomeActive();
            break;
          default:
            (void)start(good);
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();

  sdk::postDidBecomeActive();
  ASSERT_TRUE(start(good).started);
  EXPECT_THAT(checkOnce(), Each(StartsWith("safe/")));
  faulty.setChaos(std::nullopt);
}

// Starts that switch debug logging on and off, among checks, user ids and application-state
// notifications, from four threads while the main queue runs: each start stops the engine before
// it, whose logging switch-off removes the log writers while that engine's workers may still be
// writing the lines of their exchanges.
TEST_F(StartsAgainTest, StartsSwitchingDebugLoggingAmongCallsFromFourThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 60;
  TestBackend backend(backendConfig("SAFE"));
  auto outcomes = std::make_shared<Outcomes>();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        (void)start(backend, (t + round) % 2 == 0);
        sdk().check(outcomes->completion());
        sdk().setUserId("user-" + std::to_string(t) + "-" + std::to_string(round));
        sdk::postWillResignActive();
        sdk::postDidBecomeActive();
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(start(backend, false).started);
  EXPECT_THAT(checkOnce(), Each(StartsWith("safe/")));
}

// A registration that its back end answers late, after a second start has replaced the start that
// sent it: the identifier in that answer is not stored, so the next start registers under the one
// that the second start's back end gave.
TEST_F(StartsAgainTest, ARegistrationAnsweredAfterItsStartWasReplacedStoresNothing) {
  auto lateConfig = backendConfig("MONITOR");
  lateConfig.deviceId = "dev-A";
  TestBackend late(lateConfig);
  auto currentConfig = backendConfig("SAFE");
  currentConfig.deviceId = "dev-B";
  TestBackend current(currentConfig);
  late.holdUntil(Route::Register, 2);  // until the release below

  ASSERT_TRUE(start(late).started);
  auto outcomes = std::make_shared<Outcomes>();
  sdk().check(outcomes->completion());
  ASSERT_TRUE(late.waitForRequests(Route::Register, 1, kGuard));
  ASSERT_TRUE(start(current).started);
  // The second start has stored its identifier before its first verdict.
  ASSERT_TRUE(outcomes->waitFor(1));
  late.release(Route::Register);
  // The replaced start's registration has ended once its engine has let its connections go.
  ASSERT_TRUE(late.waitUntilIdle(kGuard));

  // (A registration refused for want of a token is sent again with one.)
  const std::size_t before = current.count(Route::Register);
  ASSERT_TRUE(start(current).started);
  ASSERT_TRUE(current.waitForRequests(Route::Register, before + 1, kGuard));
  EXPECT_EQ(current.requests(Route::Register)[before].header("X-DeviceId"),
            std::optional<std::string>("dev-B"));
  EXPECT_THAT(outcomes->received(), Each(StartsWith("safe/")));
}

// A write transaction on a database held by a connection of its own, as another process would
// hold it, until end().
class DatabaseHold {
 public:
  explicit DatabaseHold(const std::filesystem::path& database) {
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  ~DatabaseHold() {
    end();
    sqlite3_close(db_);
  }
  void end() {
    if (std::exchange(held_, false))
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = true;
};

// A start made while the identifier save of the start it replaces waits on the database's lock
// (another connection holds a write transaction): that initialize() waits for the save under way,
// while a check() made meanwhile on another thread returns at once, before the hold ends. The
// save then stores what it was saving, and the new start registers under it.
TEST_F(StartsAgainTest, ACheckMadeWhileAReplacedStartsSaveWaitsReturnsAtOnce) {
  auto firstConfig = backendConfig("MONITOR");
  firstConfig.deviceId = "dev-A";
  TestBackend first(firstConfig);
  TestBackend second(backendConfig("SAFE"));
  first.holdUntil(Route::Register, 2);  // until the release below
  ASSERT_TRUE(start(first, true).started);
  // With debug logging on, the registration's answer is logged right before the save.
  auto answered = std::make_shared<MessageSignal>([](const std::string& text) {
    return text.starts_with("RESPONSE: 200") && text.find("/register") != std::string::npos;
  });
  auto startMessage = std::make_shared<MessageSignal>("Dovra SDK init");
  core::Log::install(answered);
  core::Log::install(startMessage);
  // The registration has read the stored identifier before sending: the database is there.
  ASSERT_TRUE(first.waitForRequests(Route::Register, 1, kGuard));
  DatabaseHold hold(std::filesystem::path(std::getenv("ZENTAVO_DATA_DIR")) / "databases" /
                    "Zentavo.Database.db");
  first.release(Route::Register);
  ASSERT_TRUE(answered->waitFor(kGuard));

  std::thread replacing([&] { EXPECT_TRUE(start(second).started); });
  // Written just before the second start stops the first, which then waits for the save.
  const bool stopping = startMessage->waitFor(kGuard);
  auto outcomes = std::make_shared<Outcomes>();
  sdk().check(outcomes->completion());
  hold.end();
  replacing.join();

  ASSERT_TRUE(stopping);
  ASSERT_TRUE(outcomes->waitFor(1));
  EXPECT_THAT(outcomes->received(), Each(StartsWith("safe/")));
  // The save was still waiting when the check returned, and ended with the hold.
  ASSERT_TRUE(second.waitForRequests(Route::Register, 1, kGuard));
  EXPECT_EQ(second.requests(Route::Register).front().header("X-DeviceId"),
            std::optional<std::string>("dev-A"));
}

}  // namespace
}  // namespace zentavo::reliability
