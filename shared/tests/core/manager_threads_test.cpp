#include "tests/core/manager_fixture.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

#include <future>

namespace zentavo::core::testing {
namespace {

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
  struct CountingObserver : FraudulentCheckObserver {
    std::promise<void> done;
    int verdicts = 0;  // main queue only
    void onSuccess(Action, const std::string&) override {
      if (++verdicts == kChecks)
        done.set_value();
    }
    void onError(const Failure&) override {}
  };
  auto observer = std::make_shared<CountingObserver>();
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

}  // namespace
}  // namespace zentavo::core::testing
