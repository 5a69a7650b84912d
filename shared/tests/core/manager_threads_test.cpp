#include "tests/core/manager_fixture.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <vector>

namespace zentavo::core::testing {
namespace {

// Counts verdicts and tells when the expected number has arrived.
struct CountingObserver : FraudulentCheckObserver {
  explicit CountingObserver(int expected) : expected(expected) {}
  void onSuccess(Action, const std::string&) override {
    if (++verdicts == expected)
      done.set_value();
  }
  void onError(const Failure&) override {}

  const int expected;
  std::promise<void> done;
  int verdicts = 0;  // main queue only
};

// The manager on real threads: a main queue on its own thread, a worker pool and a global queue.
// Run under ThreadSanitizer, this checks that the manager's state stays on the main queue.
TEST(ManagerThreadsTest, PassesOnRealQueuesDeliverEveryVerdict) {
  Runtime runtime(std::make_shared<SystemClock>(), 4, 2);
  runtime.startMainThread();
  const Dispatchers& d = runtime.dispatchers();
  DovraSdk facade(d.global());

  auto provider = std::make_shared<FakeProvider>(d.workers());
  auto send = std::make_shared<FakeSend>(d.workers());
  provider->setForegroundObserver(std::make_shared<FakeForeground>());
  provider->setDeviceInfoProvider(std::make_shared<FakeDeviceInfo>());
  provider->setRegisterHardwareUseCase(std::make_shared<FakeRegister>(d.workers()));
  provider->setSendChecksForActionUseCase(send);
  provider->setSetUserIdUseCase(std::make_shared<FakeSetUserId>(d.workers()));

  constexpr int kChecks = 20;
  auto observer = std::make_shared<CountingObserver>(kChecks);
  auto finished = observer->done.get_future();

  auto manager = std::make_shared<BaseDovraSdkManager>(d);
  manager->setSharedProvider(provider);
  std::promise<void> registered;
  manager->initialize(facade, [&, manager](const auto&) {
    for (auto type : {CheckType::JAILBREAK_SANDBOX, CheckType::NETWORK_NAME_IS_TUN}) {
      manager->operations().push_back(
          std::make_shared<FakeOperation>(type, type == CheckType::NETWORK_NAME_IS_TUN));
    }
    registered.set_value();
  });
  registered.get_future().wait();
  facade.subscribe(observer);
  for (bool stored = false; !stored;) {
    std::promise<bool> asked;
    asio::post(d.main(), [&asked, manager] { asked.set_value(manager->hasObservers()); });
    stored = asked.get_future().get();
  }
  for (int i = 0; i < kChecks; ++i) {
    asio::post(d.main(), [manager] { manager->detectAll(TriggeredBy::USER); });
  }
  finished.wait();
  runtime.stop();
  EXPECT_EQ(observer->verdicts, kChecks);
}

// The real clocks, except that the first wait cannot be had, as when the process is out of
// descriptors for the main queue's timer.
class FirstWaitFailsClock : public Clock {
 public:
  int64_t wallMillis() override { return real_.wallMillis(); }
  MonotonicTime monotonicNow() override { return real_.monotonicNow(); }
  asio::awaitable<void> sleepFor(std::chrono::milliseconds delay) override {
    if (!failed_.exchange(true))
      throw std::system_error(std::make_error_code(std::errc::too_many_files_open),
                              "eventfd_select_interrupter");
    co_await real_.sleepFor(delay);
  }

 private:
  SystemClock real_;
  std::atomic<bool> failed_{false};
};

// The periodic loop outlives a wait that cannot be made: it says why at ERROR and its passes
// resume one period later.
TEST(ManagerThreadsTest, PeriodicPassesResumeAfterAWaitThatCouldNotBeMade) {
  Runtime runtime(std::make_shared<FirstWaitFailsClock>(), 4, 2);
  runtime.startMainThread();
  const Dispatchers& d = runtime.dispatchers();
  DovraSdk facade(d.global());
  auto journal = std::make_shared<LogJournal>();
  Log::install(std::make_shared<RecordingWriter<>>("log", journal));

  auto provider = std::make_shared<FakeProvider>(d.workers());
  auto registration = std::make_shared<FakeRegister>(d.workers());
  registration->outcome = std::vector<CheckWithConfigurations>{CheckWithConfigurations(
      CheckType::JAILBREAK_SANDBOX, {}, {{std::string(BaseDovraSdkManager::kPeriodKey), "20"}})};
  provider->setForegroundObserver(std::make_shared<FakeForeground>());
  provider->setDeviceInfoProvider(std::make_shared<FakeDeviceInfo>());
  provider->setRegisterHardwareUseCase(registration);
  provider->setSendChecksForActionUseCase(std::make_shared<FakeSend>(d.workers()));
  provider->setSetUserIdUseCase(std::make_shared<FakeSetUserId>(d.workers()));

  // Every verdict comes from a periodic pass: nothing else asks for one.
  auto observer = std::make_shared<CountingObserver>(3);
  auto finished = observer->done.get_future();
  facade.subscribe(observer);

  auto manager = std::make_shared<BaseDovraSdkManager>(d);
  manager->setSharedProvider(provider);
  manager->initialize(facade, [manager](const auto&) {
    manager->operations().push_back(
        std::make_shared<FakeOperation>(CheckType::JAILBREAK_SANDBOX, false));
  });
  const auto outcome = finished.wait_for(std::chrono::seconds(60));
  manager->stop();
  runtime.stop();
  Log::removeAll();
  ASSERT_EQ(outcome, std::future_status::ready) << "periodic passes did not resume";
  std::vector<std::string> errors;
  for (const auto& entry : journal->entries()) {
    if (entry.message.level == LogLevel::ERROR)
      errors.push_back(entry.message.text.value_or(""));
  }
  EXPECT_THAT(errors, ::testing::ElementsAre("Periodic checks cannot wait for their next period: "
                                             "Too many open files; trying again in 20 ms"));
}

}  // namespace
}  // namespace zentavo::core::testing
