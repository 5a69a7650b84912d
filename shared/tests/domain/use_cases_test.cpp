/*
 * Tests the register-hardware, send-checks-for-action and set-user-id use cases through the real
 * repositories and remote data source, with fakes in place of the service, the network check, the
 * local store and the system observer. Each test or table case builds a fresh DataPath, arranges
 * its fakes and runs one use case to completion on the path's io_context. It then checks the
 * outcome as text from describe, the requests the fake service recorded and what the local store
 * saved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/network/remote_data_source_impl.hpp"
#include "data/repository/default_checks_repository.hpp"
#include "data/repository/default_device_repository.hpp"
#include "data/repository/default_identifiers_repository.hpp"
#include "tests/data/data_fakes.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/domain/usecase/register_hardware_use_case.hpp"
#include "zentavo/shared/domain/usecase/send_checks_for_action_use_case.hpp"
#include "zentavo/shared/domain/usecase/set_user_id_use_case.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using client::Metadata;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using namespace testing;

// Awaits the use case and writes its outcome into an optional owned by the caller; run keeps that
// optional alive by driving the context until this coroutine has finished.
template <class UseCaseT>
asio::awaitable<void> invokeInto(std::shared_ptr<UseCaseT> useCase,
                                 typename UseCaseT::Parameters parameters,
                                 std::optional<typename UseCaseT::Outcome>* outcome) {
  // The emplace happens only when invoke returns, so if invoke throws the optional stays empty and
  // the exception goes to co_spawn's completion handler instead.
  outcome->emplace(co_await useCase->invoke(std::move(parameters)));
}

// The whole data layer over fakes of the service, the network check, the local store and the
// system observer; the use cases run on a queue the test drives.
struct DataPath {
  // The one queue all three use cases are bound to; none of their work runs until run drives it.
  asio::io_context context;
  std::shared_ptr<FakeApiService> api = std::make_shared<FakeApiService>();
  std::shared_ptr<FakeNetworkConnection> network = std::make_shared<FakeNetworkConnection>();
  std::shared_ptr<FakeLocalDataSource> local = std::make_shared<FakeLocalDataSource>();
  std::shared_ptr<FakeSystemObserver> system = std::make_shared<FakeSystemObserver>();
  // Read through the lambda below on each call, so a test can change it after construction, as the
  // "OS version is no number" case does with "beta".
  std::string osVersion = "17.5.1";
  std::shared_ptr<DefaultIdentifiersRepository> identifiers =
      std::make_shared<DefaultIdentifiersRepository>();
  // Members are initialised in declaration order, so the fakes and identifiers must stay above the
  // repositories, and the context above the use cases that take its executor.
  std::shared_ptr<RemoteDataSourceImpl> remote =
      std::make_shared<RemoteDataSourceImpl>(api, network);
  // The start that the repository serves.
  std::shared_ptr<StopGate> start = std::make_shared<StopGate>();
  std::shared_ptr<DefaultDeviceRepository> devices = std::make_shared<DefaultDeviceRepository>(
      remote, local, identifiers, [this] { return parseOSVersion(osVersion); }, start);
  std::shared_ptr<DefaultChecksRepository> checks =
      std::make_shared<DefaultChecksRepository>(remote);
  std::shared_ptr<RegisterHardwareUseCase> registerHardware =
      std::make_shared<RegisterHardwareUseCase>(devices, context.get_executor());
  std::shared_ptr<SendChecksForActionUseCase> sendChecks =
      std::make_shared<SendChecksForActionUseCase>(checks, devices, identifiers, system,
                                                   context.get_executor());
  std::shared_ptr<SetUserIdUseCase> setUserId =
      std::make_shared<SetUserIdUseCase>(identifiers, context.get_executor());

  // Spawns the use case, drives the context until no work is left, then either rethrows what
  // escaped the coroutine or returns the outcome; failures carried inside the outcome are
  // returned, not thrown.
  template <class UseCaseT>
  typename UseCaseT::Outcome run(const std::shared_ptr<UseCaseT>& useCase,
                                 typename UseCaseT::Parameters parameters) {
    std::optional<typename UseCaseT::Outcome> outcome;
    std::exception_ptr raised;
    asio::co_spawn(context, invokeInto(useCase, std::move(parameters), &outcome),
                   [&raised](std::exception_ptr failure) { raised = failure; });
    // A run that ran out of work leaves the io_context stopped, and a later run would return at
    // once; restart allows several use cases on one path, such as setUserId followed by send.
    context.restart();
    context.run();
    // Only exceptions that escape invoke land here; UseCaseRunnerTest depends on this to see a
    // failure raised inside execute.
    if (raised)
      std::rethrow_exception(raised);
    return std::move(*outcome);
  }

  // By default registers the device with an empty identifier, as a first registration would.
  RegisterHardwareUseCase::Outcome registerDevice(Device device = registeredDevice()) {
    return run(registerHardware, RegisterHardwareParameters{std::move(device)});
  }
  SendChecksForActionUseCase::Outcome send(std::vector<CheckResult> results = {},
                                           bool isForeground = true) {
    return run(sendChecks, SendChecksForActionParameters{std::move(results), isForeground});
  }

  // The device as the platform layer hands it over: no identifier yet.
  static Device registeredDevice() {
    // The bundle is the empty text rather than unset; an unset bundle makes registration fail with
    // "No device applicationBundle".
    return Device::empty().copy({.applicationBundle = std::optional<std::string>(""),
                                 .deviceSeed = "seed-1",
                                 .brand = "Apple",
                                 .model = "iPhone15,2"});
  }
};

// "ok", or the kind of failure and its text.
template <class Outcome>
std::string describe(const Outcome& outcome) {
  // For example, apiFailure("error-500", "") from the register call turns into "failure
  // UnknownApiError: error-500: "; the prefix is "exception " whenever the error holds no Failure
  // object.
  if (outcome.has_value())
    return "ok";
  return (outcome.error().failure() != nullptr ? "failure " : "exception ") +
         outcome.error().toString();
}

// Makes the error the fake service answers with when the server replies with an error code and
// description.
Unexpected<client::Failure> apiFailure(std::string code, std::string description) {
  return Unexpected(client::Failure(
      client::ApiFailure(client::ErrorResponse(std::move(code), std::move(description)))));
}

// Makes the error for a client-side exception, with the message both as text and inside a
// runtime_error.
Unexpected<client::Failure> unknownFailure(std::string message) {
  return Unexpected(client::Failure(
      client::UnknownFailure(message, std::make_exception_ptr(std::runtime_error(message)))));
}

struct FailureCase {
  std::string name;
  std::function<void(DataPath&)> arrange;
  // The exact text describe must produce for the outcome.
  std::string expected;
  std::size_t requests;  // calls that reached the service
};

// Covers each way a check pass can end; the request count shows whether the failure came before or
// after the call to the service.
TEST(UseCaseFailuresTest, SendChecksForAction) {
  const std::vector<FailureCase> cases = {
      {"no stored identifier", [](DataPath&) {}, "failure DatabaseError", 0},
      {"unreadable store",
       [](DataPath& p) {
         // Storing an identifier lets the case get past the store to the step under test.
         p.local->store("id");
         p.local->failReads(true);
       },
       "failure DatabaseError", 0},
      {"no connection",
       [](DataPath& p) {
         p.local->store("id");
         p.network->connected = false;
       },
       "failure NetworkConnection", 0},
      {"refused key",
       [](DataPath& p) {
         p.local->store("id");
         // Only the exact code "forbidden-user" maps to NoActiveApiKey.
         p.api->answerCheck(apiFailure("forbidden-user", "Key revoked"));
       },
       "failure NoActiveApiKey", 1},
      {"other error code",
       [](DataPath& p) {
         p.local->store("id");
         // The trailing space makes the code differ, so it is reported as an unknown API error
         // with code and description joined by ": ".
         p.api->answerCheck(apiFailure("forbidden-user ", "Nope"));
       },
       "failure UnknownApiError: forbidden-user : Nope", 1},
      {"client exception",
       [](DataPath& p) {
         p.local->store("id");
         p.api->answerCheck(unknownFailure("timeout"));
       },
       "failure UnknownError: timeout", 1},
      {"unknown action",
       [](DataPath& p) {
         p.local->store("id");
         // The action name is matched case-sensitively: "safe" raises an exception after the
         // request, while "BLOCK" in the verdict case succeeds.
         p.api->answerCheck(client::CheckResponse("safe", "t"));
       },
       "exception Invalid enum value name: safe", 1},
      {"verdict",
       [](DataPath& p) {
         p.local->store("id");
         p.api->answerCheck(client::CheckResponse("BLOCK", "ticket-9"));
       },
       "ok", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataPath path;
    c.arrange(path);
    const auto outcome = path.send();
    EXPECT_EQ(describe(outcome), c.expected);
    EXPECT_EQ(path.api->checks().size(), c.requests);
    // When the identifier cannot be read, the pass stops before the location is ever asked for.
    if (c.expected == "failure DatabaseError") {
      EXPECT_EQ(path.system->locationReads(), 0);
    }
  }
}

// Registration needs no stored identifier; even an unreadable store still yields a request and
// success, while a failing save or an unparsable OS version fails only after the request was sent.
TEST(UseCaseFailuresTest, RegisterHardware) {
  const std::vector<FailureCase> cases = {
      {"no connection", [](DataPath& p) { p.network->connected = false; },
       "failure NetworkConnection", 0},
      {"refused key",
       [](DataPath& p) { p.api->answerRegister(apiFailure("forbidden-user", "Key revoked")); },
       "failure NoActiveApiKey", 1},
      {"other error code", [](DataPath& p) { p.api->answerRegister(apiFailure("error-500", "")); },
       "failure UnknownApiError: error-500: ", 1},
      {"client exception",
       [](DataPath& p) { p.api->answerRegister(unknownFailure("Connection refused")); },
       "failure UnknownError: Connection refused", 1},
      {"store fails", [](DataPath& p) { p.local->failSaves(true); }, "exception disk I/O error", 1},
      {"OS version is no number", [](DataPath& p) { p.osVersion = "beta"; },
       "exception For input string: \"beta\"", 1},
      {"unreadable store", [](DataPath& p) { p.local->failReads(true); }, "ok", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataPath path;
    c.arrange(path);
    EXPECT_EQ(describe(path.registerDevice()), c.expected);
    EXPECT_EQ(path.api->registers().size(), c.requests);
  }
}

// The missing bundle is detected only once the answer is handled, so the service is called once
// and nothing is saved.
TEST(UseCaseFailuresTest, RegisteringADeviceWithoutIdentifierFailsAfterTheAnswerAndStoresNothing) {
  DataPath path;
  const auto outcome = path.registerDevice(
      DataPath::registeredDevice().copy({.applicationBundle = std::optional<std::string>()}));
  EXPECT_EQ(describe(outcome), "exception No device applicationBundle");
  EXPECT_EQ(path.api->registers().size(), 1U);
  EXPECT_TRUE(path.local->saved().empty());
}

TEST(UseCaseFailuresTest, ANonFiniteLocationFailsTheRegistrationBeforeAnyRequest) {
  DataPath path;
  // A NaN latitude makes the location unusable.
  const BaseLocation broken(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0F, 0, 0.0F, "gps");
  const auto outcome = path.registerDevice(
      DataPath::registeredDevice().copy({.location = std::optional<BaseLocation>(broken)}));
  ASSERT_FALSE(outcome.has_value());
  // A null failure means the outcome holds an exception, and no request was made.
  EXPECT_EQ(outcome.error().failure(), nullptr);
  EXPECT_TRUE(path.api->registers().empty());
}

// The first registration sends an empty X-DeviceId and no X-UserId; the identifier from the answer
// is stored and used on the next registration together with the user set in between.
TEST(RegisterHardwareTest, StoresTheAssignedIdentifierAndSendsItOnTheNextRegistration) {
  DataPath path;
  path.api->answerRegister(client::DeviceResponse(
      "assigned-1",
      {client::DeviceCheck("JAILBREAK_SANDBOX", {}, client::OsVersionRange(std::nullopt, 18))},
      {{"periodic_interval", "60000"}}));

  const auto first = path.registerDevice();
  ASSERT_TRUE(first.has_value());
  // Each returned check carries the configurations map from the answer, here periodic_interval
  // 60000.
  EXPECT_THAT(*first, ElementsAre(CheckWithConfigurations(CheckType::JAILBREAK_SANDBOX, {},
                                                          {{"periodic_interval", "60000"}})));
  ASSERT_EQ(path.local->saved().size(), 1U);
  const DeviceEntity stored = path.local->saved()[0];
  EXPECT_EQ(stored.applicationBundle(), "assigned-1");
  EXPECT_EQ(stored.brand(), "Apple");
  EXPECT_EQ(stored.model(), "iPhone15,2");
  EXPECT_EQ(stored.deviceSeed(), "seed-1");
  EXPECT_GT(stored.timestamp(), 0);

  path.identifiers->setUserId("user-7");
  ASSERT_TRUE(path.registerDevice().has_value());
  const auto registers = path.api->registers();
  ASSERT_EQ(registers.size(), 2U);
  EXPECT_THAT(registers[0].metadata, ElementsAre(Pair("X-DeviceId", "")));
  EXPECT_THAT(registers[1].metadata,
              ElementsAre(Pair("X-DeviceId", "assigned-1"), Pair("X-UserId", "user-7")));
  // The parameters are still the device's own pairs with the empty bundle, so the stored
  // identifier travels only in the header.
  EXPECT_EQ(registers[1].params, DataPath::registeredDevice().toPairs());
}

// The answer to a registration of a start that has been stopped meanwhile (replaced by a later
// one) is not stored, so that it cannot stand in for the identifier that the later start stores.
TEST(RegisterHardwareTest, AnAnswerForAStoppedStartIsNotStored) {
  DataPath path;
  path.api->answerRegister(client::DeviceResponse("assigned-late", {}, {}));
  // Stopping the start before registering stands for a later start having replaced it.
  path.start->stop();
  const auto outcome = path.registerDevice();
  EXPECT_THAT(describe(outcome), HasSubstr("not stored"));
  // The request still goes out; only storing its answer is refused.
  EXPECT_EQ(path.api->registers().size(), 1U);
  EXPECT_TRUE(path.local->saved().empty());
}

// An identifier that could not go out as the "X-DeviceId" value: from the answer it is not
// stored and the registration fails; stored already, it is passed over for the device's own. The
// warnings say why without the value.
TEST(RegisterHardwareTest, AnIdentifierThatCannotBeSentIsNeitherStoredNorSent) {
  // Each value would be unsafe as a header value: control characters, or a length of 6 + 16384
  // bytes, over the limit.
  const std::pair<std::string, std::string> identifiers[] = {
      {"line break", "dev\r\nX-Evil: 1"},
      {"NUL", std::string("dev\0X-Evil", 10)},
      {"delete", "dev\x7fX-Evil"},
      {"over the size limit", "X-Evil" + std::string(16 * 1024, 'a')},
  };
  auto journal = std::make_shared<LogJournal>();
  // Every log entry from here on goes to the journal so the warnings can be checked afterwards.
  Log::install(std::make_shared<RecordingWriter<>>("w", journal));
  for (const auto& [name, identifier] : identifiers) {
    SCOPED_TRACE(name);
    DataPath answered;
    answered.api->answerRegister(client::DeviceResponse(identifier, {}));
    EXPECT_EQ(describe(answered.registerDevice()),
              "failure UnknownError: The device identifier received cannot be used (a control "
              "character, or over 16384 bytes): not stored");
    EXPECT_TRUE(answered.local->saved().empty());

    // Here the bad value is already stored; registration sends an empty X-DeviceId instead and
    // saves the fake's answer "assigned-id".
    DataPath stored;
    stored.local->store(identifier);
    ASSERT_TRUE(stored.registerDevice().has_value());
    ASSERT_EQ(stored.api->registers().size(), 1U);
    EXPECT_THAT(stored.api->registers()[0].metadata, ElementsAre(Pair("X-DeviceId", "")));
    EXPECT_EQ(stored.local->saved().back().applicationBundle(), "assigned-id");
  }
  // Removing the writer before reading keeps later logging out of the journal.
  Log::removeAll();
  const auto entries = journal->entries();
  // One warning per identifier from each of the two paths.
  ASSERT_EQ(entries.size(), 2 * std::size(identifiers));
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.message.level, LogLevel::WARNING);
    // Every bad value contains "Evil", so its absence shows no warning repeats the identifier.
    EXPECT_EQ(entry.message.text.value_or("").find("Evil"), std::string::npos);
  }
}

TEST(SendChecksForActionTest, SendsTheThreeHeadersInOrderAndTheResultsInTheirOrder) {
  DataPath path;
  path.local->store("stored-id");
  // In the header the latitude appears as 48.85837, the longitude as 2.294481, and FOR takes the
  // foreground flag passed to send.
  path.system->setLocation(
      BaseLocation(48.8583701, 2.2944813, 35.0F, 1700000000000, 0.0F, "Core Location"));
  // Sets the user through the use case itself rather than the repository, so its path is covered
  // as well.
  ASSERT_TRUE(path.run(path.setUserId, SetUserIdParams{"user-7"}).has_value());
  path.api->answerCheck(client::CheckResponse("SAFE", "ticket-42"));

  const std::vector<CheckResult> results = {
      CheckResult(true, CheckType::JAILBREAK_SANDBOX, std::nullopt, 12, TriggeredBy::INIT),
      CheckResult(false, CheckType::TRANSPORT_VPN, std::string("no route"), 3, TriggeredBy::INIT)};
  const auto outcome = path.send(results, true);

  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, std::make_pair(Action::SAFE, std::string("ticket-42")));
  const auto calls = path.api->checks();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_THAT(calls[0].metadata,
              ElementsAre(Pair("X-DeviceLastLocation",
                               "LAT:48.85837;LON:2.294481;ACC:35.0;TMP:1700000000000;SPD:0.0;"
                               "TYP:Core Location;FOR:true"),
                          Pair("X-DeviceId", "stored-id"), Pair("X-UserId", "user-7")));
  EXPECT_THAT(calls[0].checks,
              ElementsAre(results[0].toServerCheckResult(), results[1].toServerCheckResult()));
}

// An empty user identifier drops X-UserId, a single space still sends it, and an empty stored
// device identifier is still sent as X-DeviceId.
TEST(SendChecksForActionTest, OnlyTheDeviceIdentifierIsAlwaysSent) {
  struct Case {
    std::string storedId;
    std::string userId;
    Metadata expected;
  };
  const std::vector<Case> cases = {
      {"id-1", "", {{"X-DeviceId", "id-1"}}},
      {"", "", {{"X-DeviceId", ""}}},
      {"id-1", " ", {{"X-DeviceId", "id-1"}, {"X-UserId", " "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedId + "/" + c.userId);
    DataPath path;  // the empty location
    path.local->store(c.storedId);
    path.identifiers->setUserId(c.userId);
    ASSERT_TRUE(path.send({}, false).has_value());
    const auto calls = path.api->checks();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].metadata, c.expected);
    // A pass with no results still calls the service.
    EXPECT_TRUE(calls[0].checks.empty());  // an empty pass is sent too
  }
}

// Clearing the user stores the empty identifier instead of keeping "user-7", and the next pass
// sends only X-DeviceId.
TEST(SetUserIdTest, TheEmptyIdentifierIsStoredAndDropsTheUserHeader) {
  DataPath path;
  path.local->store("id-1");
  ASSERT_TRUE(path.run(path.setUserId, SetUserIdParams{"user-7"}).has_value());
  ASSERT_TRUE(path.run(path.setUserId, SetUserIdParams{""}).has_value());
  EXPECT_EQ(path.identifiers->getIdentifiers(), Identifiers(""));
  ASSERT_TRUE(path.send().has_value());
  EXPECT_EQ(path.api->checks().at(0).metadata, (Metadata{{"X-DeviceId", "id-1"}}));
}

// An internal failure raised inside execute() is not the runner's to catch.
class RaisingSetUserId : public SetUserIdUseCase {
 public:
  using SetUserIdUseCase::SetUserIdUseCase;
  // Raises directly instead of returning a failed outcome.
  Outcome execute(const SetUserIdParams&) override {
    exceptions::raise(exceptions::Failure::DatabaseError());
  }
};

TEST(UseCaseRunnerTest, AnInternalFailureRaisedInsideExecuteReachesTheCallerRaised) {
  DataPath path;
  auto raising = std::make_shared<RaisingSetUserId>(path.identifiers, path.context.get_executor());
  // If run returns normally the test fails; the raised pointer is expected to equal
  // DatabaseError().
  try {
    (void)path.run(raising, SetUserIdParams{"x"});
    ADD_FAILURE() << "nothing was raised";
  } catch (const exceptions::FailurePtr& failure) {
    EXPECT_EQ(failure, exceptions::Failure::DatabaseError());
  }
}

}  // namespace
}  // namespace zentavo::core
