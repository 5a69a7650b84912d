// A failed allocation in a handler of one of the core's queues while a start is under way, as
// under an address-space limit: the handler is logged and dropped, the queue goes on, and the
// start delivers its verdict on the main queue that the host runs. Without the guards, a pool's
// thread ends the process and the host's run of the main queue throws.

#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <future>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "tests/core_run.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using core::testing::CoreStartSetting;

// Ends the host's run of the main queue at the first delivery.
class StoppingObserver : public CountingObserver {
 public:
  explicit StoppingObserver(core::Runtime& runtime) : runtime_(runtime) {}
  void onSuccess(core::Action action, const std::string& signature) override {
    CountingObserver::onSuccess(action, signature);
    runtime_.stopMainQueue();
  }
  void onError(const core::Failure& error) override {
    CountingObserver::onError(error);
    runtime_.stopMainQueue();
  }

 private:
  core::Runtime& runtime_;
};

struct FailingQueue {
  const char* name;
  const asio::any_io_executor& (core::Dispatchers::*queue)() const;
};

void PrintTo(const FailingQueue& queue, std::ostream* out) {
  *out << queue.name;
}

class FailingHandlersTest : public ::testing::TestWithParam<FailingQueue> {};

TEST_P(FailingHandlersTest, TheStartGoesOnAndDeliversItsVerdict) {
  CoreStartSetting setting;
  testbackend::TestBackend backend(CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX"}));
  CoreRunOptions options;
  options.hostRunsMainQueue = true;
  CoreRun run(backend, options);
  core::Runtime& runtime = run.runtime();
  const auto& queue = (runtime.dispatchers().*GetParam().queue)();
  auto observer = std::make_shared<StoppingObserver>(runtime);

  run.start(observer);
  std::promise<void> failed;
  asio::post(queue, [&failed] {
    failed.set_value();
    throw std::bad_alloc();
  });
  // On the main queue also one past the executors' guard, which reaches the host's run itself.
  if (queue == runtime.dispatchers().main())
    asio::post(runtime.mainQueue(), [] { throw std::bad_alloc(); });

  EXPECT_TRUE(runtime.runMainQueueFor(kGuard));
  ASSERT_EQ(failed.get_future().wait_for(kGuard), std::future_status::ready);
  ASSERT_EQ(observer->count(), 1U);
  EXPECT_EQ(observer->verdicts(), 1U) << observer->deliveries().front();
}

INSTANTIATE_TEST_SUITE_P(Queues, FailingHandlersTest,
                         ::testing::Values(FailingQueue{"main", &core::Dispatchers::main},
                                           FailingQueue{"workers", &core::Dispatchers::workers},
                                           FailingQueue{"global", &core::Dispatchers::global}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
