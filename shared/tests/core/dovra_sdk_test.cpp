#include "zentavo/shared/core/dovra_sdk.hpp"

#include "zentavo/shared/common/runtime/tasks.hpp"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zentavo::core {
namespace {

using namespace std::chrono_literals;

class NumberedObserver : public FraudulentCheckObserver {
 public:
  explicit NumberedObserver(int number) : number(number) {}
  void onSuccess(Action, const std::string&) override {}
  void onError(const Failure&) override {}
  const int number;
};

// Commands called in a row from one thread, sent on a global queue of two threads (as the SDK's
// own), to subscribers on the main queue that take every value: each channel receives the values
// in the order of the calls, and none is lost although each send waits for the one before it.
TEST(DovraSdkTest, CommandsCalledInARowEnterTheirChannelsInCallingOrder) {
  constexpr int kCalls = 300;
  asio::io_context main;
  asio::thread_pool global(2);
  DovraSdk facade(global.get_executor());
  auto userIds = facade.userIdChannel().subscribe();
  auto checks = facade.checkChannel().subscribe();
  auto switches = facade.loggingChannel().subscribe();
  std::vector<std::string> ids;
  std::vector<int> observers;
  std::vector<bool> enabled;
  launch(main.get_executor(), "user ids", [&]() -> asio::awaitable<void> {
    while (ids.size() < kCalls)
      ids.push_back(co_await userIds.receive());
  });
  launch(main.get_executor(), "checks", [&]() -> asio::awaitable<void> {
    while (observers.size() < kCalls) {
      auto observer = co_await checks.receive();
      observers.push_back(static_cast<NumberedObserver&>(*observer).number);
    }
  });
  launch(main.get_executor(), "logging", [&]() -> asio::awaitable<void> {
    while (enabled.size() < kCalls)
      enabled.push_back(co_await switches.receive());
  });

  for (int i = 0; i < kCalls; ++i) {
    facade.setUserID(std::to_string(i));
    facade.check(std::make_shared<NumberedObserver>(i));
    facade.logging(i % 2 == 0);
  }
  while (ids.size() < kCalls || observers.size() < kCalls || enabled.size() < kCalls) {
    main.restart();
    ASSERT_EQ(main.run_one_for(30s), 1U) << "a value did not arrive";
  }
  global.join();

  std::vector<std::string> expectedIds;
  std::vector<int> expectedObservers;
  std::vector<bool> expectedEnabled;
  for (int i = 0; i < kCalls; ++i) {
    expectedIds.push_back(std::to_string(i));
    expectedObservers.push_back(i);
    expectedEnabled.push_back(i % 2 == 0);
  }
  EXPECT_EQ(ids, expectedIds);
  EXPECT_EQ(observers, expectedObservers);
  EXPECT_EQ(enabled, expectedEnabled);
}

}  // namespace
}  // namespace zentavo::core
