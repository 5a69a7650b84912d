/*
 * Tests how CheckOperation::invoke turns a detection into a CheckResult, using the fixture's
 * queues and its virtual clock. Each test starts invoke as a task of its own and drains the queues
 * so that detect runs. It then moves the clock forward and completes the waiting run by hand, so
 * the measured duration is known. An operation that is not a runtime check replays the first
 * result that completed, a runtime one calls detect on every invoke, and a throwing detect gives a
 * failed result that is not kept.
 */
#include "tests/core/manager_fixture.hpp"

namespace zentavo::core::testing {
namespace {

using namespace std::chrono_literals;

class CheckOperationTest : public ManagerTest {
 protected:
  // Starts invoke() as a task of its own; the result lands in `out`.
  void start(const std::shared_ptr<CheckOperation>& op, TriggeredBy trigger,
             std::optional<CheckResult>& out) {
    // `out` is captured by reference, so the optional must outlive the task; it stays empty until
    // invoke returns.
    launch(main_.get_executor(), "invoke", [this, op, trigger, &out]() -> asio::awaitable<void> {
      out = co_await op->invoke(trigger, dispatchers_);
    });
  }
};

TEST_F(CheckOperationTest, NotRuntimeOperationReplaysItsFirstResult) {
  auto op = std::make_shared<FakeOperation>(CheckType::JAILBREAK_SANDBOX, false);
  op->immediate = false;
  std::optional<CheckResult> first, second;
  start(op, TriggeredBy::INIT, first);
  drain();
  // invoke measures the duration across the wait rather than taking it from the result: 7 ms of
  // virtual time between start and completion gives durationMs 7.
  clock_->advance(7ms);
  op->complete(false);
  drain();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->durationMs(), 7);
  EXPECT_EQ(first->triggeredBy(), TriggeredBy::INIT);

  start(op, TriggeredBy::USER, second);
  drain();
  EXPECT_EQ(op->runs, 1);
  EXPECT_EQ(second, first);  // trigger and duration of the first run included
}

TEST_F(CheckOperationTest, RuntimeOperationRunsEveryTimeWithItsOwnDuration) {
  auto op = std::make_shared<FakeOperation>(CheckType::NETWORK_NAME_IS_TUN, true);
  op->immediate = false;
  std::vector<std::optional<CheckResult>> results(3);
  for (int i = 0; i < 3; ++i) {
    start(op, i == 2 ? TriggeredBy::PERIODIC : TriggeredBy::USER, results[i]);
    drain();
    // Run i waits i + 1 ms, so the durations 1, 2 and 3 show that no result was replayed.
    clock_->advance(std::chrono::milliseconds(i + 1));
    op->complete(true);
    drain();
  }
  EXPECT_EQ(op->runs, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(results[i]->durationMs(), i + 1);
  EXPECT_EQ(results[2]->triggeredBy(), TriggeredBy::PERIODIC);
}

TEST_F(CheckOperationTest, OverlappingRunsCacheTheOneThatCompletesFirst) {
  auto op = std::make_shared<FakeOperation>(CheckType::JAILBREAK_SANDBOX, false);
  op->immediate = false;
  std::optional<CheckResult> first, second, third;
  start(op, TriggeredBy::INIT, first);
  start(op, TriggeredBy::USER, second);
  drain();
  ASSERT_EQ(op->pending.size(), 2u);
  // The USER run completes first with status false, so its result is the one kept; the INIT run's
  // later true does not replace it.
  op->complete(false, /*newest=*/true);  // the run started second completes first
  drain();
  op->complete(true);
  drain();
  EXPECT_EQ(op->runs, 2);
  EXPECT_TRUE(first->status());
  EXPECT_FALSE(second->status());

  start(op, TriggeredBy::PERIODIC, third);
  drain();
  EXPECT_EQ(third, second);
  EXPECT_EQ(op->runs, 2);
}

TEST_F(CheckOperationTest, DurationIsClampedToThirtyTwoBits) {
  auto op = std::make_shared<FakeOperation>(CheckType::JAILBREAK_SANDBOX, true);
  op->immediate = false;
  std::optional<CheckResult> result;
  start(op, TriggeredBy::USER, result);
  drain();
  // Three billion ms is more than the largest signed 32-bit value, so durationMs saturates at
  // 2147483647 instead of wrapping.
  clock_->advance(std::chrono::milliseconds(3'000'000'000LL));
  op->complete(true);
  drain();
  EXPECT_EQ(result->durationMs(), 2147483647);
}

TEST_F(CheckOperationTest, DetectionKeepsTheTypeAndTriggerItReports) {
  class Odd : public FakeOperation {
   public:
    Odd() : FakeOperation(CheckType::JAILBREAK_SANDBOX, true) {}
    // Reports another type and trigger and a duration of 55 for a JAILBREAK_SANDBOX detection
    // started by USER.
    void detect(TriggeredBy, Completion completion) override {
      completion(CheckResult(true, CheckType::OTHER, "note", 55, TriggeredBy::SCREEN_CHANGED));
    }
  };
  auto op = std::make_shared<Odd>();
  std::optional<CheckResult> result;
  start(op, TriggeredBy::USER, result);
  drain();
  // The type, note and trigger come from the reported result, but the duration is replaced by the
  // measured 0 ms because the clock never moved.
  EXPECT_EQ(*result, CheckResult(true, CheckType::OTHER, "note", 0, TriggeredBy::SCREEN_CHANGED));
}

TEST_F(CheckOperationTest, ThrowingDetectionBecomesAFailedResultThatIsNotCached) {
  auto op = std::make_shared<FakeOperation>(CheckType::JAILBREAK_SANDBOX, false);
  op->throws = true;
  std::optional<CheckResult> first, second;
  start(op, TriggeredBy::USER, first);
  drain();
  // The exception's message becomes the note, with status false and the operation's type and the
  // call's trigger.
  EXPECT_EQ(*first, CheckResult(false, CheckType::JAILBREAK_SANDBOX, "probe exploded", 0,
                                TriggeredBy::USER));
  op->throws = false;
  start(op, TriggeredBy::USER, second);
  drain();
  // detect ran a second time although the operation is not a runtime check, so the failed result
  // was not cached.
  EXPECT_EQ(op->runs, 2);
  EXPECT_TRUE(second->status());
}

}  // namespace
}  // namespace zentavo::core::testing
