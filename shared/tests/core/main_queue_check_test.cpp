/*
 * Checks runsOnCurrentThread, which tells whether the calling thread is inside a run of the given
 * executor's io_context. It also checks the main-queue assertions built on it. With DCHECKs on,
 * each manager call made off the main queue must abort with a message naming that call. With
 * DCHECKs off, the assertion macro must not even evaluate its argument.
 */
#include "zentavo/shared/common/runtime/main_queue_check.hpp"

#include "tests/core/manager_fixture.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>

#include <functional>
#include <future>
#include <string>

namespace zentavo::core::testing {
namespace {

TEST(MainQueueCheckTest, OnlyTheThreadRunningTheQueueRunsIt) {
  asio::io_context main, other;
  asio::thread_pool pool(1);
  const auto queue = main.get_executor();
  auto isMain = [&] { return runsOnCurrentThread(queue); };
  // Runs `ask` as a handler of `context` on this thread and hands back its answer.
  auto inside = [](asio::io_context& context, const std::function<bool()>& ask) {
    bool answer = false;
    asio::post(context, [&] { answer = ask(); });
    // restart is needed because a context that has run out of work stays stopped; run then
    // executes the posted handler on this thread.
    context.restart();
    context.run();
    return answer;
  };
  struct Case {
    std::string where;
    std::function<bool()> answer;
    bool expected;
  };
  const Case cases[] = {
      {"inside a handler of the main queue", [&] { return inside(main, isMain); }, true},
      {"outside any run of the main queue", isMain, false},
      {"inside a handler of another io_context", [&] { return inside(other, isMain); }, false},
      {"on another thread while the main queue runs",
       [&] {
         // The pool thread asks while main is running on this thread, so a run in progress on some
         // other thread does not count.
         return inside(main, [&] { return asio::post(pool, asio::use_future(isMain)).get(); });
       },
       false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.answer(), c.expected) << c.where;
}

#if ZENTAVO_DCHECK_IS_ON()

using MainQueueCheckDeathTest = ManagerTest;

// The manager's main-queue state, used from the test's thread while nothing runs the main queue.
TEST_F(MainQueueCheckDeathTest, TheManagerRefusesCallsOffTheMainQueue) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  auto manager = makeManager();
  EXPECT_DEATH(manager->operations(), "operations called off the main queue");
  EXPECT_DEATH((void)manager->hasObservers(), "hasObservers called off the main queue");
  EXPECT_DEATH(manager->detectAll(TriggeredBy::USER), "detectAll called off the main queue");
  // On the main queue the same call passes, and a fresh manager holds no operations.
  EXPECT_TRUE(onMain([&] { return manager->operations().empty(); }));
}

#else

TEST(MainQueueCheckTest, CostsNothingWhenTheChecksAreOff) {
  int evaluated = 0;
  asio::io_context main;
  // The comma expression would increment `evaluated` if the macro expanded its argument.
  ZENTAVO_DCHECK_ON_MAIN_QUEUE((++evaluated, main.get_executor()));
  EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace zentavo::core::testing
