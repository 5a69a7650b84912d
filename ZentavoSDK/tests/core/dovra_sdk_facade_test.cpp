#include "tests/core/facade_fixture.hpp"

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/message_signal.hpp"

#include "detections/root/jailbreak_frida_detection.hpp"
#include "detections/root/jailbreak_sandbox_detection.hpp"
#include "detections/vpn/vpn_network_detections.hpp"

#include <any>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zentavo::sdk::testing {
namespace {

using namespace std::chrono_literals;
using core::CheckType;

// Far beyond what any wait here takes: only a fault reaches it.
constexpr auto kGuard = std::chrono::seconds(30);

const std::string kInit = "Dovra SDK init";
const std::string kEnabled =
    "Dovra SDK logger is enabled! Make sure to disable it in production builds.";
const std::string kAlreadyEnabled = "Dovra SDK logger is already enabled!";
using core::CheckWithConfigurations;

CheckWithConfigurations check(CheckType type, core::Configurations configurations = {}) {
  return CheckWithConfigurations(type, std::move(configurations), {});
}

// Every outcome a completion received, as "action/signature" or "error:<raw value>".
struct Outcomes {
  CheckCompletion completion() {
    return [this](CheckOutcome outcome) {
      received.push_back(outcome.has_value() ? std::string(caseName(outcome->actionType())) + "/" +
                                                   outcome->signature()
                                             : "error:" + std::string(rawValue(outcome.error())));
    };
  }
  std::vector<std::string> received;
};

// Every log message written while it is installed.
struct Journal : core::LogWriter {
  void write(const core::LogMessage& message) override {
    std::lock_guard lock(mutex);
    messages.push_back(message);
  }
  std::mutex mutex;
  std::vector<core::LogMessage> messages;  // guarded by mutex
};

// A journal that logging writes to from now on; the fixture removes it with every writer.
std::shared_ptr<Journal> installJournal() {
  auto journal = std::make_shared<Journal>();
  core::Log::install(journal);
  return journal;
}

TEST_F(FacadeTest, CheckBeforeInitializeAnswersNotInitializedAtOnceAndSendsNothing) {
  Outcomes outcomes;
  facade_.check(outcomes.completion());
  EXPECT_EQ(outcomes.received, std::vector<std::string>{"error:notInitialized"});

  facade_.check(CheckCompletion());  // nobody to call: ignored

  drain();
  EXPECT_FALSE(commands_.checkChannel().latest().has_value());
  initialize();
  drain();
  EXPECT_EQ(outcomes.received.size(), 1u);  // a later initialize does not call it again
}

TEST_F(FacadeTest, OnlyABooleanDebugLoggingEnabledSetsTheFlag) {
  struct Case {
    const char* name;
    std::optional<Params> params;
    bool expected;
  };
  const std::vector<Case> cases{
      {"absent", std::nullopt, false},
      {"empty", Params{}, false},
      {"other keys only", Params{{"verbose", true}}, false},
      {"text true", Params{{"debugLoggingEnabled", std::string("true")}}, false},
      {"number 1", Params{{"debugLoggingEnabled", 1}}, false},
      {"false", Params{{"debugLoggingEnabled", false}}, false},
      {"true", Params{{"debugLoggingEnabled", true}, {"other", 3.5}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asio::io_context global;
    core::DovraSdk commands(global.get_executor());
    DovraSDKFacade facade(commands,
                          core::Dispatchers(main_.get_executor(), workers_.get_executor(),
                                            global.get_executor(), clock_),
                          [this](const InitializeArguments& a) { return makeProvider(a); });
    EXPECT_TRUE(facade.initialize({"http://127.0.0.1:9", "key", "", "", ""}, c.params).started);
    global.run();
    EXPECT_EQ(facade.isDebugLoggingEnabled(), c.expected);
    EXPECT_EQ(commands.loggingChannel().latest(), std::optional<bool>(c.expected));
  }
}

TEST_F(FacadeTest, ALaterInitializeWithoutParamsSendsTheEarlierFlagAgain) {
  initialize(Params{{"debugLoggingEnabled", true}});
  initialize();
  EXPECT_TRUE(facade_.isDebugLoggingEnabled());
  // Both starts sent true; with no subscriber yet the channel keeps the latest.
  global_.run();
  EXPECT_EQ(commands_.loggingChannel().latest(), std::optional<bool>(true));
}

TEST_F(FacadeTest, ARefusedInitializeKeepsNoNewManagerAndTellsWhy) {
  auto refuse = [](const InitializeArguments&) -> std::shared_ptr<ServiceProvider> {
    throw std::invalid_argument("BaseUrl must be provided");
  };
  DovraSDKFacade facade(commands_, dispatchers(), refuse);
  const auto status = facade.initialize({"", "key", "", "", ""}, std::nullopt);
  EXPECT_FALSE(status.started);
  EXPECT_EQ(status.message, "BaseUrl must be provided");
  EXPECT_EQ(facade.dovraSDKManager(), nullptr);
  Outcomes outcomes;
  facade.check(outcomes.completion());
  EXPECT_EQ(outcomes.received, std::vector<std::string>{"error:notInitialized"});
}

TEST_F(FacadeTest, ARefusalAfterAStartKeepsTheEarlierManager) {
  EXPECT_TRUE(initialize().started);
  auto first = facade_.dovraSDKManager();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->serviceProvider()->apiKey(), "key");
  EXPECT_EQ(first->sharedProvider(), first->serviceProvider()->baseServiceProvider());

  refuseNext_ = "APIKey must be provided";
  const auto status = initialize();
  EXPECT_FALSE(status.started);
  EXPECT_EQ(status.message, "APIKey must be provided");
  EXPECT_EQ(facade_.dovraSDKManager(), first);
}

TEST_F(FacadeTest, AManagerThatCannotStartIsNotKept) {
  struct Unwired : core::BaseServiceProvider {
    using BaseServiceProvider::BaseServiceProvider;
    std::shared_ptr<core::db::SqlDriver> sqlDriver() const override { return nullptr; }
    std::shared_ptr<platform::Reachability> networkConnectionDetector() const override {
      return nullptr;
    }
    std::shared_ptr<core::DovraLogSink> logger() const override { return nullptr; }
    std::shared_ptr<client::SettingsStore> settings() const override { return nullptr; }
  };
  DovraSDKFacade facade(commands_, dispatchers(), [this](const InitializeArguments& a) {
    return ServiceProvider::createForTesting(a, std::make_shared<Unwired>(workers_.get_executor()));
  });
  const auto status = facade.initialize({"u", "k", "", "", ""}, std::nullopt);
  EXPECT_FALSE(status.started);
  EXPECT_NE(status.message.find("deviceInfoProvider"), std::string::npos) << status.message;
  EXPECT_EQ(facade.dovraSDKManager(), nullptr);
}

TEST_F(FacadeTest, OnlyTheLatestCheckHearsLaterVerdicts) {
  nextContainer({check(CheckType::NETWORK_NAME_IS_TUN)});
  initialize();
  drain();  // registration and the INIT pass, before any observer
  auto container = std::static_pointer_cast<FakeContainer>(
      facade_.dovraSDKManager()->serviceProvider()->baseServiceProvider());
  ASSERT_EQ(container->send->sent.size(), 1u);

  Outcomes first, second;
  facade_.check(first.completion());
  drain();
  EXPECT_EQ(first.received, std::vector<std::string>{"safe/ticket-2"});

  facade_.check(second.completion());
  drain();
  clock_->runFor(main_, std::chrono::milliseconds(900000));  // one periodic pass
  drain();
  EXPECT_EQ(first.received, std::vector<std::string>{"safe/ticket-2"});
  EXPECT_EQ(second.received, (std::vector<std::string>{"safe/ticket-3", "safe/ticket-4"}));
  EXPECT_EQ(container->send->sent.back().checks.at(0).triggeredBy(), core::TriggeredBy::PERIODIC);
}

TEST_F(FacadeTest, AFailedPassReachesTheCompletionAsTheSameNamedError) {
  auto container = nextContainer({check(CheckType::NETWORK_NAME_IS_TUN)});
  container->send->outcome =
      Unexpected(core::UseCaseError(core::exceptions::Failure::NetworkConnection()));
  initialize();
  drain();  // the INIT pass, before any observer
  Outcomes outcomes;
  facade_.check(outcomes.completion());
  drain();
  EXPECT_EQ(outcomes.received, std::vector<std::string>{"error:networkConnection"});
}

TEST_F(FacadeTest, AFailedRegistrationAnswersChecksNotInitialized) {
  auto container = nextContainer({});
  container->registration->outcome =
      Unexpected(core::UseCaseError(core::exceptions::Failure::NetworkConnection()));
  initialize();
  drain();
  Outcomes outcomes;
  facade_.check(outcomes.completion());
  drain();
  EXPECT_EQ(outcomes.received, std::vector<std::string>{"error:notInitialized"});
}

TEST_F(FacadeTest, SetUserIdBeforeInitializeReachesTheLaterManager) {
  facade_.setUserId("user-7");
  drain();
  auto container = nextContainer({});
  initialize();
  drain();
  EXPECT_EQ(container->setUserId->ids, std::vector<std::string>{"user-7"});
}

// An identifier with a control character is refused with an ERROR line that does not echo it;
// the identifier becomes empty (the previous user's is not kept) until a valid one is set. A tab
// and non-ASCII text are valid.
TEST_F(FacadeTest, SetUserIdRefusesControlCharactersWithoutEchoingThem) {
  auto container = nextContainer({});
  initialize();
  drain();  // the debug switch, off, removes every writer: install the journal after it
  auto journal = installJournal();

  const std::vector<std::string> refused{"a\nsecret", std::string("a\0secret", 8), "secret\x7F",
                                         "\x1Bsecret", "secret\r"};
  for (const auto& id : refused) {
    facade_.setUserId("user-1");
    drain();
    facade_.setUserId(id);
    drain();
  }
  facade_.setUserId("user\t2 \xC3\xA9");
  drain();

  std::vector<std::string> expected;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    expected.push_back("user-1");
    expected.push_back("");
  }
  expected.push_back("user\t2 \xC3\xA9");
  EXPECT_EQ(container->setUserId->ids, expected);

  std::size_t errors = 0;
  std::lock_guard lock(journal->mutex);
  for (const auto& message : journal->messages) {
    const std::string text = message.text.value_or("");
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    if (message.level == core::LogLevel::ERROR &&
        text.find("control character") != std::string::npos)
      ++errors;
  }
  EXPECT_EQ(errors, refused.size());
}

// An identifier longer than the bound (counted in bytes) is refused like one with a control
// character: an ERROR line gives the bound and the length, never the text, and the identifier
// becomes empty.
TEST_F(FacadeTest, SetUserIdRefusesAnIdentifierOverTheBoundWithoutEchoingIt) {
  auto repeated = [](const std::string& part, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
      text += part;
    return text.substr(0, bytes);
  };
  struct Case {
    std::string id;
    bool accepted;
  };
  ASSERT_EQ(DovraSDK::kMaxUserIdBytes, 4096U);
  const std::vector<Case> cases = {
      {repeated("secret-", 4096), true},
      {repeated("\xC3\xA9", 4096), true},  // 2048 two-byte letters
      {repeated("secret-", 4097), false},
      {repeated("\xC3\xA9", 4098), false},
      {repeated("secret-", 9000), false},
      {repeated("secret-", 1 << 20), false},
      {repeated("secret\n", 5000), false},  // over the bound, and a control character too
  };
  auto container = nextContainer({});
  initialize();
  drain();  // the debug switch, off, removes every writer: install the journal after it
  auto journal = installJournal();

  std::vector<std::string> expectedIds;
  std::vector<std::string> expectedErrors;
  for (const auto& c : cases) {
    facade_.setUserId("user-1");
    drain();
    facade_.setUserId(c.id);
    drain();
    expectedIds.push_back("user-1");
    expectedIds.push_back(c.accepted ? c.id : "");
    if (!c.accepted)
      expectedErrors.push_back("User id refused: it is " + std::to_string(c.id.size()) +
                               " bytes long, over the limit of 4096 bytes. No user id is sent "
                               "until a valid one is set");
  }
  EXPECT_EQ(container->setUserId->ids, expectedIds);

  std::vector<std::string> errors;
  std::lock_guard lock(journal->mutex);
  for (const auto& message : journal->messages) {
    const std::string text = message.text.value_or("");
    EXPECT_EQ(text.find("secret"), std::string::npos) << text.substr(0, 100);
    if (message.level == core::LogLevel::ERROR)
      errors.push_back(text);
  }
  EXPECT_EQ(errors, expectedErrors);
}

// A later initialize stops the earlier manager: its registration, ending afterwards, appends to
// no manager and runs no INIT pass; only the running manager's passes send and reach the host.
TEST_F(FacadeTest, ALaterInitializeStopsTheEarlierManager) {
  auto firstContainer = nextContainer({check(CheckType::NETWORK_NAME_IS_TUN)});
  initialize();
  auto first = facade_.dovraSDKManager();
  drainWithoutWorkers();  // the first registration waits on the worker pool

  auto secondContainer = nextContainer({check(CheckType::JAILBREAK_SANDBOX)});
  initialize();
  auto second = facade_.dovraSDKManager();
  ASSERT_NE(first, second);
  EXPECT_TRUE(first->isStopped());
  EXPECT_FALSE(second->isStopped());
  drain();

  EXPECT_TRUE(onMain([&] { return first->operations().empty(); }));
  const auto secondOperations = onMain([&] { return second->operations(); });
  ASSERT_EQ(secondOperations.size(), 1u);
  EXPECT_NE(dynamic_cast<JailbreakSandboxDetection*>(secondOperations[0].get()), nullptr);
  EXPECT_TRUE(firstContainer->send->sent.empty());
  ASSERT_EQ(secondContainer->send->sent.size(), 1u);
  EXPECT_EQ(secondContainer->send->sent[0].checks.at(0).triggeredBy(), core::TriggeredBy::INIT);

  Outcomes outcomes;
  facade_.check(outcomes.completion());
  drain();
  clock_->runFor(main_, std::chrono::milliseconds(900000));  // one periodic pass, of one engine
  drain();
  EXPECT_EQ(outcomes.received, (std::vector<std::string>{"safe/ticket-2", "safe/ticket-3"}));
  EXPECT_TRUE(firstContainer->send->sent.empty());
  // The stopped manager and its container are let go: only the test holds them now.
  EXPECT_EQ(first.use_count(), 1);
}

// A start that replaces one with an effect under way (such as its identifier's save, waiting on
// the database's lock) waits for that effect; a check, and the main queue's registration of
// detections, made meanwhile return at once, with the new start's manager.
TEST_F(FacadeTest, CallsMadeWhileAReplacedStartIsStoppingDoNotWaitForIt) {
  auto firstContainer = nextContainer({});
  initialize();
  auto first = facade_.dovraSDKManager();
  std::promise<void> saving;
  std::promise<void> release;
  std::thread save([&] {
    (void)firstContainer->stopGate()->runIfWanted([&] {
      saving.set_value();
      release.get_future().wait();
    });
  });
  saving.get_future().wait();
  // The second start writes its start message just before it stops the first.
  auto startMessage = std::make_shared<core::testing::MessageSignal>(kInit);
  core::Log::install(startMessage);
  std::thread second([&] { EXPECT_TRUE(initialize().started); });

  const bool stopping = startMessage->waitFor(kGuard);
  Outcomes outcomes;
  std::shared_ptr<DovraSDKManager> seen;
  auto calls = std::async(std::launch::async, [&] {
    facade_.check(outcomes.completion());
    onMain([&] { facade_.registerDetections({check(CheckType::JAILBREAK_SANDBOX)}); });
    seen = facade_.dovraSDKManager();
  });
  const bool returnedDuringTheStop = calls.wait_for(kGuard) == std::future_status::ready;
  release.set_value();
  save.join();
  second.join();
  calls.wait();

  ASSERT_TRUE(stopping);
  EXPECT_TRUE(returnedDuringTheStop);
  auto current = facade_.dovraSDKManager();
  EXPECT_NE(current, first);
  EXPECT_EQ(seen, current);
  EXPECT_TRUE(first->isStopped());
  EXPECT_FALSE(current->isStopped());
  EXPECT_TRUE(outcomes.received.empty());  // the check waits for the new start's verdict
  EXPECT_EQ(onMain([&] { return current->operations().size(); }), 1u);
  EXPECT_TRUE(onMain([&] { return first->operations().empty(); }));
}

// Two starts at once, each with its own debug-logging switch: the one that runs in the end (the
// held one, whose provider is made while the other starts) runs with the switch its own call
// passed, or, when it passed none, with the one carried over to it from the start before.
struct SwitchRace {
  const char* name;
  std::optional<bool> earlier;    // a start before both, if any
  std::optional<bool> held;       // the start that ends up running
  std::optional<bool> meanwhile;  // the start made while the held one builds its provider
  bool expected;                  // the running start's switch
};

void PrintTo(const SwitchRace& race, std::ostream* out) {
  *out << race.name;
}

class ConcurrentStartsTest : public FacadeTest, public ::testing::WithParamInterface<SwitchRace> {};

// The params of a start that passes `debugLogging`, or none.
std::optional<Params> params(std::optional<bool> debugLogging) {
  if (!debugLogging)
    return std::nullopt;
  return Params{{"debugLoggingEnabled", *debugLogging}};
}

TEST_P(ConcurrentStartsTest, TheRunningStartHasItsOwnCallsSwitch) {
  const SwitchRace& race = GetParam();
  if (race.earlier) {
    ASSERT_TRUE(initialize(params(race.earlier), "earlier").started);
  }
  std::promise<void> building;
  std::promise<void> release;
  beforeProvider_ = [&, releasing = release.get_future().share()](const InitializeArguments& a) {
    if (a.apiKey != "held")
      return;
    building.set_value();
    releasing.wait();
  };
  std::thread held([&] { EXPECT_TRUE(initialize(params(race.held), "held").started); });
  building.get_future().wait();
  EXPECT_TRUE(initialize(params(race.meanwhile), "meanwhile").started);
  release.set_value();
  held.join();

  auto running = facade_.dovraSDKManager();
  ASSERT_EQ(running->serviceProvider()->apiKey(), "held");
  auto container =
      std::static_pointer_cast<FakeContainer>(running->serviceProvider()->baseServiceProvider());
  const auto printed = container->printed();
  EXPECT_EQ(!printed.empty() && printed.front() == kEnabled, race.expected);
  if (!race.expected) {
    EXPECT_TRUE(printed.empty());
  }
  EXPECT_EQ(core::Log::hasWriters(), race.expected);
  EXPECT_EQ(facade_.isDebugLoggingEnabled(), race.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ConcurrentStartsTest,
    ::testing::Values(SwitchRace{"OnWhileOffStarts", std::nullopt, true, false, true},
                      SwitchRace{"OffWhileOnStarts", std::nullopt, false, true, false},
                      SwitchRace{"NoneWhileOnStarts", std::nullopt, std::nullopt, true, true},
                      SwitchRace{"NoneAfterOnWhileOffStarts", true, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What each start's logger prints of the start messages and the logging switches' warnings, as
// the starts' switches follow one another: a start's message goes out through the writers of the
// start it replaces, before that start stops (a first start's through none); a start switching
// on after one that had switched on warns that its logger is already enabled; nothing of an
// earlier start reaches a later start's logger.
struct StartLines {
  const char* name;
  std::vector<std::optional<bool>> switches;      // each start's, in order; none: carried over
  std::vector<std::vector<std::string>> printed;  // by each start's logger
};

void PrintTo(const StartLines& lines, std::ostream* out) {
  *out << lines.name;
}

class StartLinesTest : public FacadeTest, public ::testing::WithParamInterface<StartLines> {};

TEST_P(StartLinesTest, EachStartsLoggerPrintsItsLines) {
  const StartLines& lines = GetParam();
  std::vector<std::shared_ptr<FakeContainer>> containers;
  for (const auto& enable : lines.switches) {
    containers.push_back(nextContainer({}));
    ASSERT_TRUE(initialize(params(enable)).started);
  }
  for (std::size_t i = 0; i < containers.size(); ++i)
    EXPECT_EQ(containers[i]->printed(), lines.printed[i]) << "start " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, StartLinesTest,
    ::testing::Values(
        StartLines{"FirstOn", {true}, {{kEnabled}}},
        StartLines{"OnAfterOn", {true, true}, {{kEnabled, kInit}, {kEnabled, kAlreadyEnabled}}},
        StartLines{"CarriedOnAfterOn",
                   {true, std::nullopt},
                   {{kEnabled, kInit}, {kEnabled, kAlreadyEnabled}}},
        StartLines{"OnAfterOff", {false, true}, {{}, {kEnabled}}},
        StartLines{"OffAfterOn", {true, false}, {{kEnabled, kInit}, {}}},
        StartLines{"OnAfterOffAfterOn", {true, false, true}, {{kEnabled, kInit}, {}, {kEnabled}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- registerDetections -----------------------------------------------------------------------

TEST_F(FacadeTest, RegisterDetectionsWithoutAManagerDoesNothing) {
  facade_.registerDetections({check(CheckType::JAILBREAK_FRIDA_DETECTION)});
  EXPECT_EQ(facade_.dovraSDKManager(), nullptr);
}

TEST_F(FacadeTest, RegisterDetectionsAppendsInListOrderAndSkipsTypesWithoutADetection) {
  initialize();  // its registration never runs: the workers stay idle
  auto& operations = onMain([&]() -> auto& { return facade_.dovraSDKManager()->operations(); });
  // The registration callback calls it on the main queue.
  auto registerDetections = [&](const std::vector<core::CheckWithConfigurations>& checks) {
    onMain([&] { facade_.registerDetections(checks); });
  };

  registerDetections({});
  registerDetections({check(CheckType::OTHER), check(CheckType::TRANSPORT_VPN)});
  EXPECT_TRUE(operations.empty());

  registerDetections({check(CheckType::JAILBREAK_FRIDA_DETECTION), check(CheckType::OTHER),
                      check(CheckType::JAILBREAK_SANDBOX)});
  ASSERT_EQ(operations.size(), 2u);
  EXPECT_NE(dynamic_cast<JailbreakFridaDetection*>(operations[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<JailbreakSandboxDetection*>(operations[1].get()), nullptr);

  // Checks are not merged: each keeps its own map, behind what the list already holds.
  registerDetections({check(CheckType::NETWORK_NAME_IS_UTUN, {{"a", "1"}}),
                      check(CheckType::NETWORK_NAME_IS_UTUN, {{"b", "2"}})});
  ASSERT_EQ(operations.size(), 4u);
  EXPECT_EQ(operations[2]->configurations(), (core::Configurations{{"a", "1"}}));
  EXPECT_EQ(operations[3]->configurations(), (core::Configurations{{"b", "2"}}));
  EXPECT_NE(dynamic_cast<VPNNetworkUTUNDetection*>(operations[3].get()), nullptr);
}

}  // namespace
}  // namespace zentavo::sdk::testing
