#include "tests/core/manager_fixture.hpp"

#include <algorithm>
#include <stdexcept>

namespace zentavo::core::testing {
namespace {

using namespace std::chrono_literals;

std::vector<CheckWithConfigurations> checksWithPeriod(std::optional<std::string> period) {
  TextMap app;
  if (period)
    app.insertOrAssign("periodic_interval", *period);
  return {CheckWithConfigurations(CheckType::JAILBREAK_SANDBOX, {}, app)};
}

std::shared_ptr<FakeOperation> operation(CheckType type = CheckType::JAILBREAK_SANDBOX,
                                         bool runtime = false) {
  return std::make_shared<FakeOperation>(type, runtime);
}

TEST_F(ManagerTest, SubscribesToTheFourChannelsBeforeTheRegistrationBegins) {
  // Values waiting in every channel before the manager exists reach it when it subscribes, in the
  // order logging, subscription, check, user identifier, all before the registration runs.
  auto early = std::make_shared<RecordingObserver>();
  facade_.subscribe(std::make_shared<RecordingObserver>());
  facade_.check(early);
  facade_.setUserID("user-1");
  facade_.logging(true);
  drain();

  auto manager = makeManager();
  initialize(manager);
  drainWithoutWorkers();  // the registration use case waits on the worker pool
  EXPECT_EQ(register_->calls, 0);
  EXPECT_TRUE(onMain([&] { return manager->hasObservers(); }));

  const std::vector<std::string> expected{
      "DEBUG Dovra SDK init",
      "WARNING Dovra SDK logger is enabled! Make sure to disable it in production builds.",
      "DEBUG Total available checks: [0]", "INFO Detect-all triggered by [USER]",
      "WARNING No available checks! Either SDK is not initialized yet or server's check list is "
      "empty"};
  EXPECT_EQ(logLines(), expected);
  drain();
  EXPECT_EQ(register_->calls, 1);
  EXPECT_EQ(setUserId_->ids, std::vector<std::string>{"user-1"});
}

TEST_F(ManagerTest, ACheckBeforeRegistrationEndsGetsTheVerdictOfTheInitPass) {
  auto manager = makeManager();
  auto detection = operation();
  initialize(manager, {detection});
  drainWithoutWorkers();
  auto observer = std::make_shared<RecordingObserver>();
  facade_.check(observer);
  drainWithoutWorkers();
  EXPECT_TRUE(observer->calls.empty());  // no operations yet: the warning only
  drain();

  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(observer->calls, (std::vector<ObserverCall>{{"success", "SAFE/ticket"}}));
  ASSERT_EQ(send_->sent.size(), 1u);
  EXPECT_EQ(send_->sent[0].checks.at(0).triggeredBy(), TriggeredBy::INIT);
}

TEST_F(ManagerTest, FailedRegistrationAnswersEveryCheckNotInitialized) {
  register_->outcome = Unexpected(UseCaseError(exceptions::Failure::NetworkConnection()));
  auto manager = makeManager();
  auto waiting = std::make_shared<RecordingObserver>();
  facade_.check(waiting);  // asked before the registration ended
  initialize(manager, {operation()});
  drain();
  EXPECT_EQ(waiting->calls, (std::vector<ObserverCall>{{"error", "NotInitialized"}}));
  EXPECT_TRUE(registered_.empty());

  auto later = std::make_shared<RecordingObserver>();
  facade_.check(later);
  drain();
  EXPECT_EQ(later->calls, (std::vector<ObserverCall>{{"error", "NotInitialized"}}));
  EXPECT_EQ(logLines().back(), "ERROR SDK is not initialized! Need to restart the application");

  clock_->runFor(main_, 2h);  // no periodic loop
  drain();
  EXPECT_EQ(later->calls.size(), 1u);
  EXPECT_TRUE(send_->sent.empty());
}

TEST_F(ManagerTest, EmptyCheckListKeepsTheDefaultPeriodAndEveryTickOnlyWarns) {
  auto manager = makeManager();
  initialize(manager);
  drain();
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_TRUE(registered_[0].empty());
  const auto initial = logLines();
  EXPECT_NE(std::find(initial.begin(), initial.end(),
                      "DEBUG Using periodic interval of 900000 ms for checks"),
            initial.end());

  const auto before = initial.size();
  clock_->runFor(main_, 900000ms * 2);
  auto lines = logLines();
  EXPECT_EQ(
      std::count(lines.begin() + before, lines.end(), "INFO Detect-all triggered by [PERIODIC]"),
      2);
  EXPECT_TRUE(send_->sent.empty());
}

TEST(ManagerPeriodTest, ChoosesThePeriodFromTheFirstChecksConfiguration) {
  struct Case {
    std::optional<std::string> text;
    int64_t expected;
  };
  const Case cases[] = {
      {"60000", 60000},
      {"+5000", 5000},
      {"12ab", 900000},
      {"", 900000},
      {"9223372036854775808", 900000},  // beyond the signed 64-bit range
      {"9223372036854775807", 9223372036854775807},
      {" 5000", 900000},
      {"+-5", 900000},
      {"0", 900000},
      {"-5000", 900000},
      {std::nullopt, 900000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaseDovraSdkManager::choosePeriod(checksWithPeriod(c.text)), c.expected)
        << c.text.value_or("(absent)");
  }
  auto two = checksWithPeriod(std::nullopt);
  two.push_back(checksWithPeriod("60000").front());
  EXPECT_EQ(BaseDovraSdkManager::choosePeriod(two), 900000);  // only the first element counts
  EXPECT_EQ(BaseDovraSdkManager::choosePeriod({}), 900000);
}

TEST_F(ManagerTest, PeriodicTickHonoursTheGapAndTheForeground) {
  register_->outcome = checksWithPeriod("900000");
  auto manager = makeManager();
  auto detection = operation(CheckType::NETWORK_NAME_IS_TUN, true);
  initialize(manager, {detection});
  drain();
  ASSERT_EQ(send_->sent.size(), 1u);  // the INIT pass

  // A USER pass 10 s before the first tick: that tick starts nothing (890 s < 899 s).
  clock_->runFor(main_, 890000ms);
  facade_.check(std::make_shared<RecordingObserver>());
  drain();
  ASSERT_EQ(send_->sent.size(), 2u);
  clock_->runFor(main_, 10000ms);
  drain();
  EXPECT_EQ(send_->sent.size(), 2u);

  // The next tick comes one period later; in the background it does nothing.
  foreground_->foreground = false;
  clock_->runFor(main_, 900000ms);
  drain();
  EXPECT_EQ(send_->sent.size(), 2u);

  foreground_->foreground = true;
  clock_->runFor(main_, 900000ms);
  drain();
  ASSERT_EQ(send_->sent.size(), 3u);
  EXPECT_EQ(send_->sent[2].checks.at(0).triggeredBy(), TriggeredBy::PERIODIC);
}

TEST_F(ManagerTest, GapBoundaryIsThePeriodLessOneSecond) {
  // Period 2000 ms: the gap is 1000 ms. A USER pass exactly 1000 ms before a tick lets it run;
  // one 999 ms before does not.
  register_->outcome = checksWithPeriod("2000");
  auto manager = makeManager();
  initialize(manager, {operation(CheckType::NETWORK_NAME_IS_TUN, true)});
  drain();
  clock_->runFor(main_, 1000ms);
  facade_.check(std::make_shared<RecordingObserver>());
  drain();
  const auto afterUser = send_->sent.size();
  clock_->runFor(main_, 1000ms);  // tick at 2000: 1000 ms after the USER pass
  drain();
  EXPECT_EQ(send_->sent.size(), afterUser + 1);

  clock_->runFor(main_, 1001ms);
  facade_.check(std::make_shared<RecordingObserver>());  // at 3001
  drain();
  const auto afterSecondUser = send_->sent.size();
  clock_->runFor(main_, 999ms);  // tick at 4000: only 999 ms after the USER pass
  drain();
  EXPECT_EQ(send_->sent.size(), afterSecondUser);
}

TEST_F(ManagerTest, ShortPeriodStartsAPassOnEveryForegroundTick) {
  register_->outcome = checksWithPeriod("500");
  auto manager = makeManager();
  initialize(manager, {operation(CheckType::NETWORK_NAME_IS_TUN, true)});
  drain();
  const auto afterInit = send_->sent.size();
  for (int tick = 0; tick < 3; ++tick) {
    clock_->runFor(main_, 500ms);
    drain();  // each pass ends before the next tick
  }
  EXPECT_EQ(send_->sent.size(), afterInit + 3);
}

TEST_F(ManagerTest, APeriodicPassStillRunningMakesLaterTicksSkipButNotChecks) {
  // Period 500 ms, detections that end only when the test completes them: a slow pass.
  register_->outcome = checksWithPeriod("500");
  auto manager = makeManager();
  auto detection = operation(CheckType::NETWORK_NAME_IS_TUN, true);
  detection->immediate = false;
  initialize(manager, {detection});
  drain();
  ASSERT_EQ(detection->runs, 1);  // the INIT pass, still running: ticks are not held back by it

  clock_->runFor(main_, 500ms);
  drain();
  ASSERT_EQ(detection->runs, 2);  // the first PERIODIC pass
  const std::string skipped =
      "DEBUG Periodic tick skipped: the previous periodic pass has not finished";
  auto lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), skipped), 0);

  clock_->runFor(main_, 1500ms);  // three ticks find it unfinished
  drain();
  EXPECT_EQ(detection->runs, 2);
  lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), skipped), 3);

  facade_.check(std::make_shared<RecordingObserver>());  // a host's check still runs at once
  drain();
  EXPECT_EQ(detection->runs, 3);

  // The INIT and the USER pass ending changes nothing; the PERIODIC one ending frees the loop.
  detection->complete(true);        // INIT
  detection->complete(true, true);  // USER
  drain();
  clock_->runFor(main_, 500ms);
  drain();
  EXPECT_EQ(detection->runs, 3);
  detection->complete(true);  // PERIODIC
  drain();
  ASSERT_EQ(send_->sent.size(), 3u);
  EXPECT_EQ(send_->sent[2].checks.at(0).triggeredBy(), TriggeredBy::PERIODIC);
  clock_->runFor(main_, 500ms);
  drain();
  EXPECT_EQ(detection->runs, 4);
  EXPECT_EQ(detection->pending.back().first, TriggeredBy::PERIODIC);
  detection->complete(true);  // a run left waiting would keep the pass and the manager alive
  drain();
}

TEST_F(ManagerTest, VerdictGoesToTheObserverInTheSlotWhenThePassEnds) {
  auto manager = makeManager();
  auto detection = operation(CheckType::JAILBREAK_SANDBOX, true);
  initialize(manager, {detection});
  drain();
  detection->immediate = false;

  auto first = std::make_shared<RecordingObserver>();
  facade_.check(first);
  drain();  // the pass waits for its detection
  auto second = std::make_shared<RecordingObserver>();
  facade_.subscribe(second);
  drain();
  detection->complete(true);
  drain();
  EXPECT_TRUE(first->calls.empty());
  EXPECT_EQ(second->calls, (std::vector<ObserverCall>{{"success", "SAFE/ticket"}}));
}

TEST_F(ManagerTest, FailedSendReachesTheObserverAsItsPublicFailure) {
  struct Case {
    UseCaseError error;
    std::string logged;
    std::string delivered;
  };
  const Case cases[] = {
      {UseCaseError(exceptions::Failure::NetworkConnection()), "NetworkConnection",
       "NetworkConnection"},
      {UseCaseError(exceptions::AuthFailure::NoActiveApiKey()), "NoActiveApiKey", "NoActiveApiKey"},
      {UseCaseError(exceptions::Failure::DatabaseError()), "DatabaseError", "UnknownError"},
      {UseCaseError(
           std::make_exception_ptr(std::invalid_argument("Invalid enum value name: safe"))),
       "Invalid enum value name: safe", "UnknownError"},
  };
  auto manager = makeManager();
  initialize(manager, {operation()});
  drain();
  for (const auto& c : cases) {
    send_->outcome = Unexpected(c.error);
    auto observer = std::make_shared<RecordingObserver>();
    facade_.check(observer);
    drain();
    EXPECT_EQ(observer->calls, (std::vector<ObserverCall>{{"error", c.delivered}})) << c.logged;
    auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING Error: [" + c.logged + "]"),
              lines.end());
  }
}

TEST_F(ManagerTest, PassLogsItsLinesInOrderAndSendsResultsInListOrder) {
  auto manager = makeManager();
  auto a = operation(CheckType::JAILBREAK_SANDBOX);
  auto b = operation(CheckType::NETWORK_NAME_IS_TUN, true);
  auto c = operation(CheckType::JAILBREAK_FRIDA_DETECTION);
  a->immediate = b->immediate = c->immediate = false;
  initialize(manager, {a, b, c});
  drain();
  // All three detections were started before any completed; finish them in reverse order.
  ASSERT_EQ(a->pending.size() + b->pending.size() + c->pending.size(), 3u);
  c->complete(true);
  drain();
  b->complete(false);
  drain();
  a->complete(true);
  drain();
  ASSERT_EQ(send_->sent.size(), 1u);
  const auto& checks = send_->sent[0].checks;
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].type(), CheckType::JAILBREAK_SANDBOX);
  EXPECT_EQ(checks[1].type(), CheckType::NETWORK_NAME_IS_TUN);
  EXPECT_FALSE(checks[1].status());
  EXPECT_EQ(checks[2].type(), CheckType::JAILBREAK_FRIDA_DETECTION);

  const std::vector<std::string> expected{"DEBUG Dovra SDK init",
                                          "INFO Received [0] from server!",
                                          "DEBUG Total available checks: [3]",
                                          "INFO Detect-all triggered by [INIT]",
                                          "DEBUG Using periodic interval of 900000 ms for checks",
                                          "DEBUG Action Interface - Observer: false",
                                          "INFO Checks invoked: [3]",
                                          "INFO Action received [SAFE]",
                                          "DEBUG Detect-all finished (0ms)"};
  EXPECT_EQ(logLines(), expected);
}

TEST_F(ManagerTest, ForegroundIsReadAfterTheDetections) {
  auto manager = makeManager();
  auto detection = operation();
  detection->immediate = false;
  initialize(manager, {detection});
  drain();
  foreground_->foreground = false;
  detection->complete(true);
  drain();
  ASSERT_EQ(send_->sent.size(), 1u);
  EXPECT_FALSE(send_->sent[0].isForeground);
}

TEST_F(ManagerTest, LoggingSwitchOnTwiceOffAndOnAgain) {
  auto manager = makeManager();
  initialize(manager);
  drain();
  Log::removeAll();
  auto journalBefore = journal_->entries().size();
  facade_.logging(true);
  drain();
  facade_.logging(true);
  drain();
  facade_.logging(false);
  drain();
  facade_.logging(true);
  drain();
  std::vector<std::string> sinkLines;
  const auto entries = journal_->entries();
  for (size_t i = journalBefore; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (entry.writer == "sink")
      sinkLines.push_back(entry.message.text.value_or("null"));
  }
  const std::vector<std::string> expected{
      "Dovra SDK logger is enabled! Make sure to disable it in production builds.",
      "Dovra SDK logger is already enabled!",
      "Dovra SDK logger is enabled! Make sure to disable it in production builds."};
  EXPECT_EQ(sinkLines, expected);
}

// The switch that a start brings to initialize() takes effect there, after the start message and
// before any queue runs, and writes the lines that the start kept; the values of the logging
// channel then change nothing; stop() switches it off before it returns.
TEST_F(ManagerTest, AStartsOwnSwitchTakesEffectInInitializeAndEndsWithTheStop) {
  Log::removeAll();  // as on a first start
  KeptLines kept;
  kept.messages.push_back(
      LogMessage{LogLevel::WARNING, std::nullopt, std::nullopt, "seed replaced"});
  auto manager = makeManager();
  manager->initialize(
      facade_, [](const auto&) {}, BaseDovraSdkManager::StartLogging{true, kept});
  const auto sinkLines = [this] {
    std::vector<std::string> lines;
    for (const auto& entry : journal_->entries()) {
      if (entry.writer == "sink")
        lines.push_back(entry.message.text.value_or("null"));
    }
    return lines;
  };
  const std::vector<std::string> expected{
      "Dovra SDK logger is enabled! Make sure to disable it in production builds.",
      "seed replaced"};
  EXPECT_EQ(sinkLines(), expected);

  facade_.logging(false);
  drain();
  facade_.logging(true);
  drain();
  EXPECT_TRUE(Log::hasWriters());
  const auto after = sinkLines();
  EXPECT_EQ(std::count(after.begin(), after.end(), expected.front()), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), "Dovra SDK logger is already enabled!"), 0);

  manager->stop();
  EXPECT_FALSE(Log::hasWriters());
  EXPECT_TRUE(provider_->stopGate()->isStopped());
  drain();
}

TEST_F(ManagerTest, ASecondManagerReceivesTheLatestCommands) {
  auto first = makeManager();
  initialize(first, {operation()});
  auto observer = std::make_shared<RecordingObserver>();
  facade_.check(observer);
  facade_.setUserID("u");
  drain();
  const auto sentBefore = send_->sent.size();

  auto second = makeManager();
  initialize(second);
  drainWithoutWorkers();
  EXPECT_TRUE(onMain([&] { return second->hasObservers(); }));
  EXPECT_TRUE(onMain([&] { return second->operations().empty(); }));
  drain();
  EXPECT_EQ(setUserId_->ids, (std::vector<std::string>{"u", "u"}));
  // The second manager's INIT pass finds its list empty only until its own callback appends.
  EXPECT_EQ(send_->sent.size(), sentBefore);
}

TEST_F(ManagerTest, UnsubscribeLeavesTheNoOpObserver) {
  auto manager = makeManager();
  initialize(manager, {operation()});
  auto observer = std::make_shared<RecordingObserver>();
  facade_.check(observer);
  drain();
  const auto heard = observer->calls.size();
  facade_.unsubscribe();
  drain();
  onMain([&] { manager->detectAll(TriggeredBy::USER); });
  drain();
  EXPECT_EQ(observer->calls.size(), heard);
  EXPECT_TRUE(onMain([&] { return manager->hasObservers(); }));
}

// stop() wherever the manager is: afterwards it sends nothing, tells the observer nothing, no
// longer takes the facade's commands and is let go once its work in flight has ended.
enum class StopAt { BeforeTheRegistrationEnds, DuringAPass, DuringThePeriodicWait };

class ManagerStopTest : public ManagerTest, public ::testing::WithParamInterface<StopAt> {};

TEST_P(ManagerStopTest, AStoppedManagerEndsItsWorkAndIsLetGo) {
  register_->outcome = checksWithPeriod("60000");
  auto detection = operation();
  detection->immediate = GetParam() != StopAt::DuringAPass;
  auto observer = std::make_shared<RecordingObserver>();
  auto manager = makeManager();
  initialize(manager, {detection});
  if (GetParam() == StopAt::BeforeTheRegistrationEnds) {
    drainWithoutWorkers();
  } else {
    facade_.check(observer);
    drain();
  }
  const auto sent = send_->sent.size();
  const auto heard = observer->calls.size();
  const std::weak_ptr<BaseDovraSdkManager> weak = manager;

  manager->stop();
  manager.reset();
  drain();
  while (!detection->pending.empty())
    detection->complete(true);
  facade_.check(observer);  // no subscriber left to take it or to hold the send back
  drain();
  clock_->runFor(main_, 120000ms);
  drain();

  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(send_->sent.size(), sent);
  EXPECT_EQ(observer->calls.size(), heard);
  if (GetParam() == StopAt::BeforeTheRegistrationEnds) {
    EXPECT_TRUE(registered_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, ManagerStopTest,
                         ::testing::Values(StopAt::BeforeTheRegistrationEnds, StopAt::DuringAPass,
                                           StopAt::DuringThePeriodicWait));

TEST_F(ManagerTest, ReadingTheProviderBeforeItIsSetNamesIt) {
  BaseDovraSdkManager manager(dispatchers_);
  try {
    (void)manager.sharedProvider();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("sharedProvider"), std::string::npos);
  }
}

}  // namespace
}  // namespace zentavo::core::testing
