/*
 * Tests the coroutine runtime: launch starts a named task on an executor, runOn runs a callable on
 * another executor and resumes the task where it was, awaitCompletion turns a callback into an
 * awaitable, and FakeClock moves time only when the test advances it. SerialQueue tests cover each
 * queue's own thread and the reuse of ended threads, and Runtime tests cover who runs the main
 * queue, how failing handlers are logged and dropped, BroadcastChannel's back-pressure, and work
 * that outlives its runtime. RuntimeTest drives main_ by hand on the test thread while a real
 * two-thread pool does the work.
 */
#include "zentavo/shared/common/runtime/runtime.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/broadcast_channel.hpp"
#include "zentavo/shared/common/runtime/completion.hpp"
#include "zentavo/shared/common/runtime/serial_queue.hpp"
#include "zentavo/shared/common/runtime/tasks.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"
#include "zentavo/shared/testing/fake_clock.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace zentavo::core {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

// A main queue driven by the test, with a real worker pool.
class RuntimeTest : public ::testing::Test {
 protected:
  // Runs the main queue on the test thread until `done` holds.
  template <class Pred>
  void runUntil(Pred done) {
    // An io_context stops once it runs out of handlers and runs nothing more until restart is
    // called, so each round restarts it and waits up to 5s for one handler before checking again.
    while (!done()) {
      main_.restart();
      main_.run_one_for(5s);
    }
  }

  asio::io_context main_;
  asio::thread_pool workers_{2};
};

TEST_F(RuntimeTest, RunOnHandsWorkToThePoolAndResumesOnTheCallersQueue) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id workThread, resumedThread;
  int result = 0;
  bool finished = false;
  launch(main_.get_executor(), "hop", [&]() -> asio::awaitable<void> {
    // The callable runs on the pool, its return value becomes the result of co_await, and the task
    // continues on main_, which the test thread runs.
    result = co_await runOn(workers_.get_executor(), [&] {
      workThread = std::this_thread::get_id();
      return 42;
    });
    resumedThread = std::this_thread::get_id();
    finished = true;
  });
  runUntil([&] { return finished; });
  EXPECT_EQ(result, 42);
  EXPECT_NE(workThread, mainThread);
  EXPECT_EQ(resumedThread, mainThread);
}

TEST_F(RuntimeTest, AnExceptionEndsOnlyItsOwnTask) {
  bool otherRan = false;
  bool thrownInWork = false;
  launch(main_.get_executor(), "failing", []() -> asio::awaitable<void> {
    // This task throws before its first suspension; the other two tasks still run.
    throw std::runtime_error("boom");
    co_return;
  });
  launch(main_.get_executor(), "failing work", [&]() -> asio::awaitable<void> {
    // The exception thrown on the pool comes back out of co_await and ends this task.
    co_await runOn(workers_.get_executor(), []() -> int { throw std::logic_error("bad"); });
    thrownInWork = true;  // never reached
  });
  launch(main_.get_executor(), "other", [&]() -> asio::awaitable<void> {
    co_await runOn(workers_.get_executor(), [] { return 1; });
    otherRan = true;
  });
  runUntil([&] { return otherRan; });
  // poll runs whatever is ready without waiting, giving the failing tasks' remaining handlers a
  // turn before the check.
  main_.restart();
  main_.poll();
  EXPECT_FALSE(thrownInWork);
}

TEST_F(RuntimeTest, CompletionFromAnotherThreadResumesOnTheWaitingQueueOnce) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> received;
  std::thread::id resumedThread;
  launch(main_.get_executor(), "wait", [&]() -> asio::awaitable<void> {
    // The callback receives a Completion; calling it from the pool resumes the task on main_ with
    // the value.
    int value = co_await awaitCompletion<int>(main_.get_executor(), [&](Completion<int> done) {
      asio::post(workers_, [done] {
        done(7);
        done(8);  // ignored: only the first call counts
      });
    });
    received.push_back(value);
    resumedThread = std::this_thread::get_id();
  });
  runUntil([&] { return !received.empty(); });
  // Waiting for the pool lets the second done(8) happen, and the poll then runs anything it
  // posted, so a second resumption would show in received.
  workers_.wait();
  main_.restart();
  main_.poll();
  EXPECT_EQ(received, std::vector<int>{7});
  EXPECT_EQ(resumedThread, mainThread);
}

TEST_F(RuntimeTest, FakeClockWaitsInVirtualTime) {
  // Virtual wall time starts at 1000 ms.
  auto clock = std::make_shared<FakeClock>(1000);
  std::vector<int64_t> ticks;
  launch(main_.get_executor(), "loop", [&]() -> asio::awaitable<void> {
    for (int i = 0; i < 3; ++i) {
      co_await clock->sleepFor(100ms);
      ticks.push_back(clock->wallMillis());
    }
  });
  // 250 ms of virtual time fires the sleeps due at 1100 and 1200; the one due at 1300 needs the
  // next 50 ms.
  clock->runFor(main_, 250ms);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1100, 1200}));
  clock->runFor(main_, 50ms);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1100, 1200, 1300}));
}

TEST(SerialQueueTest, RunsItsWorkInOrderOnItsOwnThread) {
  SerialQueue queue("Monitor");
  std::vector<int> order;
  std::promise<std::thread::id> ran;
  for (int i = 0; i < 3; ++i)
    asio::post(queue.executor(), [&order, i] { order.push_back(i); });
  asio::post(queue.executor(), [&] { ran.set_value(std::this_thread::get_id()); });
  // get blocks until this last handler has run on another thread; handlers run in posting order,
  // so 0, 1 and 2 are in by then.
  EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(queue.label(), "Monitor");
}

// Posts a handler on the queue and blocks until it reports the thread it ran on.
std::thread::id threadOf(SerialQueue& queue) {
  std::promise<std::thread::id> ran;
  asio::post(queue.executor(), [&] { ran.set_value(std::this_thread::get_id()); });
  return ran.get_future().get();
}

TEST(SerialQueueTest, LiveQueuesHaveThreadsOfTheirOwnAndAnEndedQueuesThreadServesTheNext) {
  std::thread::id ended;
  {
    SerialQueue first("Monitor");
    SerialQueue second("Monitor");
    ended = threadOf(first);
    // The two live queues run on different threads, neither of them the test thread.
    EXPECT_NE(threadOf(second), ended);
    EXPECT_NE(ended, std::this_thread::get_id());
    EXPECT_FALSE(first.runsOnCurrentThread());
    std::promise<bool> onItsThread;
    // runsOnCurrentThread is false on the test thread and true inside a handler of that queue.
    asio::post(first.executor(), [&] { onItsThread.set_value(first.runsOnCurrentThread()); });
    EXPECT_TRUE(onItsThread.get_future().get());
  }
  SerialQueue later("Monitor");
  // Locals end in reverse order, so first's thread went idle last, and the new queue gets that
  // thread.
  EXPECT_EQ(threadOf(later), ended);
}

TEST(SerialQueueTest, ThreadsOfEndedQueuesBeyondTheKeptOnesEnd) {
  {
    std::vector<std::unique_ptr<SerialQueue>> queues;
    // Two more queues than the idle threads kept, each made to run a handler so that it holds a
    // thread.
    for (std::size_t i = 0; i < SerialQueue::kIdleThreadsKept + 2; ++i) {
      queues.push_back(std::make_unique<SerialQueue>("Monitor"));
      threadOf(*queues.back());
    }
    EXPECT_EQ(SerialQueue::idleThreads(), 0U);
  }
  // Once all have ended, kIdleThreadsKept threads stay idle and the other two end; a new queue
  // then takes one of the idle ones.
  EXPECT_EQ(SerialQueue::idleThreads(), SerialQueue::kIdleThreadsKept);
  SerialQueue later("Monitor");
  EXPECT_EQ(SerialQueue::idleThreads(), SerialQueue::kIdleThreadsKept - 1);
}

TEST(SerialQueueTest, TheDestructorFinishesTheQueuedWork) {
  std::vector<int> order;
  {
    SerialQueue queue("Monitor");
    for (int i = 0; i < 100; ++i)
      asio::post(queue.executor(), [&order, i] { order.push_back(i); });
  }
  // The destructor returned only after all 100 queued handlers ran, the last one being 99.
  ASSERT_EQ(order.size(), 100U);
  EXPECT_EQ(order.back(), 99);
}

TEST(RuntimeOwnThreadTest, MainQueueRunsOnOneThreadOnly) {
  Runtime runtime;
  runtime.startMainThread();
  EXPECT_FALSE(runtime.runMainQueue());  // already running on the runtime's own thread
  std::promise<std::thread::id> ran;
  asio::post(runtime.dispatchers().main(), [&] { ran.set_value(std::this_thread::get_id()); });
  // With its own thread running, main-queue work runs off the test thread.
  EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
}

TEST(RuntimeHostThreadTest, HostRunsTheMainQueueUntilStoppedAndAgainLater) {
  Runtime runtime;
  std::vector<int> ran;
  const auto& main = runtime.dispatchers().main();
  asio::post(main, [&] {
    ran.push_back(1);
    runtime.stopMainQueue();
  });
  asio::post(main, [&] { ran.push_back(2); });
  EXPECT_TRUE(runtime.runMainQueue());
  EXPECT_EQ(ran, std::vector<int>{1});  // the stop ends the run; the rest waits for the next one

  asio::post(main, [&] {
    ran.push_back(3);
    runtime.stopMainQueue();
  });
  // This run first handles 2, left over from the first run, then ends at the stop in 3's handler,
  // so the hour is never waited out.
  EXPECT_TRUE(runtime.runMainQueueFor(1h));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(runtime.runMainQueueFor(1ms));  // returns when its time is up

  // The host's thread owns the main queue from its first run on.
  EXPECT_FALSE(std::async(std::launch::async, [&] { return runtime.runMainQueue(); }).get());
  // Starting the main thread after the host has run the queue does not take it over: the host's
  // run below still works.
  runtime.startMainThread();
  asio::post(main, [&] {
    ran.push_back(4);
    runtime.stopMainQueue();
  });
  EXPECT_TRUE(runtime.runMainQueue());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(RuntimeHostThreadTest, NoRunAfterTheRuntimeStopped) {
  Runtime runtime;
  runtime.stop();
  // After stop, both run calls return false.
  EXPECT_FALSE(runtime.runMainQueue());
  EXPECT_FALSE(runtime.runMainQueueFor(1ms));
}

// --- Failing handlers ------------------------------------------------------------------------

// A failed allocation in a handler of each queue: a handler that throws std::bad_alloc, and a task
// whose start fails as co_spawn's does (on the main queue also a handler posted on the io_context
// itself, past the executors' guard). Each is logged at ERROR and dropped, and the queue goes on:
// a pool's thread would otherwise end the process, and the host's run would end with the
// exception and stay marked as running.
struct FailingQueue {
  const char* name;
  // Pointer to the Dispatchers accessor that gives the queue's executor, applied with .* in the
  // test.
  const asio::any_io_executor& (Dispatchers::*queue)() const;
  const char* logged;  // the queue's name in the log
};

// Names each parameter in gtest output.
void PrintTo(const FailingQueue& queue, std::ostream* out) {
  *out << queue.name;
}

class FailingHandlerTest : public ::testing::TestWithParam<FailingQueue> {
 protected:
  FailingHandlerTest() {
    // Each test logs into its own journal; the destructor removes the writer and sets
    // failTaskStartsForTesting back to 0, so later tests start their tasks normally.
    Log::install(std::make_shared<testing::RecordingWriter<>>("log", journal_));
  }
  ~FailingHandlerTest() override {
    Log::removeAll();
    failTaskStartsForTesting(0);
  }

  // Texts of the ERROR entries in logging order, with an absent text as an empty string.
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const auto& entry : journal_->entries()) {
      if (entry.message.level == LogLevel::ERROR)
        texts.push_back(entry.message.text.value_or(""));
    }
    return texts;
  }

  std::shared_ptr<testing::LogJournal> journal_ = std::make_shared<testing::LogJournal>();
};

TEST_P(FailingHandlerTest, IsLoggedAndDroppedAndTheQueueGoesOn) {
  // One thread per pool: the work below runs in the order in which it was queued.
  Runtime runtime(std::make_shared<SystemClock>(), 1, 1);
  const auto& queue = (runtime.dispatchers().*GetParam().queue)();
  // Only the main queue is run by the host below and gets the extra handler posted on the
  // io_context.
  const bool main = queue == runtime.dispatchers().main();
  const std::string dropped =
      std::string("A task on the ") + GetParam().logged + " failed and was dropped: std::bad_alloc";
  std::vector<std::string> expected{dropped};

  asio::post(queue, [] { throw std::bad_alloc(); });
  if (main) {
    // Posted on the io_context that mainQueue() returns, past the executors' guard; it is dropped
    // and logged with the same text.
    asio::post(runtime.mainQueue(), [] { throw std::bad_alloc(); });
    expected.push_back(dropped);
  }
  // With 1, the next launch's start fails: that task never runs and is logged under its name,
  // while the later launch starts normally.
  failTaskStartsForTesting(1);
  launch(queue, "unstartable", []() -> asio::awaitable<void> {
    ADD_FAILURE() << "a task whose start failed ran";
    co_return;
  });
  expected.push_back("Task unstartable failed: std::bad_alloc");
  std::promise<void> later;
  // Last in line: on a one-thread queue it runs after every failure above, so its promise marks
  // that all of them were handled.
  launch(queue, "later", [&]() -> asio::awaitable<void> {
    later.set_value();
    runtime.stopMainQueue();
    co_return;
  });

  if (main) {
    EXPECT_TRUE(runtime.runMainQueueFor(1h));  // ends at the later task's stopMainQueue()
    // The run ended: later ones are not refused, and a run until stopped goes on likewise.
    EXPECT_TRUE(runtime.runMainQueueFor(1ms));
    // A failing handler in a run until stopped is dropped too, and that run ends normally at the
    // stop posted after it.
    asio::post(runtime.mainQueue(), [] { throw std::bad_alloc(); });
    asio::post(queue, [&] { runtime.stopMainQueue(); });
    EXPECT_TRUE(runtime.runMainQueue());
    expected.push_back(dropped);
  }
  // The pools run the work on their own threads; for them this wait is what lets the log fill
  // before the check.
  ASSERT_EQ(later.get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(errors(), expected);
}

// The name lambda turns each parameter's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Queues, FailingHandlerTest,
    ::testing::Values(FailingQueue{"main", &Dispatchers::main, "main queue"},
                      FailingQueue{"workers", &Dispatchers::workers, "worker pool"},
                      FailingQueue{"global", &Dispatchers::global, "global queue"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- BroadcastChannel -------------------------------------------------------------------------

class BroadcastChannelTest : public RuntimeTest {
 protected:
  // A subscriber on the main queue that records every value and takes the next one only when the
  // test allows it (`credits`).
  struct Recorder {
    std::vector<std::string> values;
    // Values the subscriber may still take; each received value spends one.
    int credits = 0;
    std::optional<Completion<std::monostate>> resume;  // set while waiting for credits

    void grant(int more) {
      credits += more;
      if (resume) {
        // The completion is moved out and cleared before it is called, so the woken subscriber
        // finds resume empty when it waits again.
        auto wake = std::move(*resume);
        resume.reset();
        wake(std::monostate{});
      }
    }
  };

  // The subscription is made here, before the task first runs, and the shared_ptr keeps it alive
  // in the task's lambda; the task waits while credits are 0 and then receives one value per
  // credit.
  void subscribe(Recorder& recorder) {
    launch(main_.get_executor(), "subscriber",
           [this, &recorder,
            sub = std::make_shared<BroadcastChannel<std::string>::Subscription>(
                channel_.subscribe())]() -> asio::awaitable<void> {
             for (;;) {
               while (recorder.credits == 0) {
                 co_await awaitCompletion<std::monostate>(
                     main_.get_executor(),
                     [&recorder](Completion<std::monostate> wake) { recorder.resume = wake; });
               }
               recorder.values.push_back(co_await sub->receive());
               --recorder.credits;
             }
           });
  }

  // Sends from the main queue; `accepted` flips when the channel took the value.
  void send(std::string value, bool& accepted) {
    // accepted is set only after send's co_await completes, that is, once the channel has taken
    // the value.
    launch(main_.get_executor(), "send", [this, value, &accepted]() -> asio::awaitable<void> {
      co_await channel_.send(value);
      accepted = true;
    });
  }

  void drain() {
    // Calls FakeClock::drain on main_ fifty times, so that sends, receives and wakes that post
    // further work on main_ have run before the test checks.
    for (int i = 0; i < 50; ++i)
      FakeClock::drain(main_);
  }

  BroadcastChannel<std::string> channel_;
};

// With no subscriber nothing holds a send back, and only the latest value is kept for replay.
TEST_F(BroadcastChannelTest, SendWithoutSubscribersNeverWaitsAndKeepsOnlyTheLatest) {
  bool a = false, b = false;
  send("a", a);
  drain();
  send("b", b);
  drain();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(channel_.latest(), "b");

  Recorder late;
  late.grant(5);
  subscribe(late);
  drain();
  EXPECT_EQ(late.values, std::vector<std::string>{"b"});  // replay of the latest value only
}

// The subscriber starts with no credits, so it takes nothing until granted.
TEST_F(BroadcastChannelTest, SendWaitsUntilEverySubscriberTookThePreviousValue) {
  Recorder slow;
  subscribe(slow);
  bool first = false, second = false, third = false;
  send("1", first);
  drain();
  EXPECT_TRUE(first);  // nobody had to take anything before it
  send("2", second);
  drain();
  EXPECT_FALSE(second);  // "1" not taken yet: the send waits
  EXPECT_EQ(channel_.latest(), "1");

  // One credit takes "1", which lets "2" in; "2" then sits untaken, so "3" waits in turn.
  slow.grant(1);
  drain();
  EXPECT_EQ(slow.values, std::vector<std::string>{"1"});
  EXPECT_TRUE(second);
  send("3", third);
  drain();
  EXPECT_FALSE(third);

  slow.grant(5);
  drain();
  EXPECT_TRUE(third);
  EXPECT_EQ(slow.values, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(BroadcastChannelTest, EverySubscriberReceivesEveryValueInOrder) {
  Recorder one, two;
  // Credits are granted before subscribing, so neither subscriber holds a send back here.
  one.grant(100);
  two.grant(100);
  subscribe(one);
  subscribe(two);
  drain();
  std::vector<bool> accepted(5, false);
  for (int i = 0; i < 5; ++i) {
    bool done = false;
    send(std::to_string(i), done);
    drain();
    accepted[i] = done;
  }
  EXPECT_EQ(accepted, std::vector<bool>(5, true));
  const std::vector<std::string> all{"0", "1", "2", "3", "4"};
  EXPECT_EQ(one.values, all);
  EXPECT_EQ(two.values, all);
}

TEST_F(BroadcastChannelTest, TryReceiveTakesWhatHasArrivedWithoutWaiting) {
  // No task receives on this subscription; values are taken only through tryReceive.
  auto subscription = channel_.subscribe();
  EXPECT_EQ(subscription.tryReceive(), std::nullopt);
  bool first = false, second = false, third = false;
  send("1", first);
  drain();
  send("2", second);
  drain();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);  // "1" not taken yet
  EXPECT_EQ(subscription.tryReceive(), "1");
  drain();
  EXPECT_TRUE(second);  // taking "1" let "2" in
  EXPECT_EQ(subscription.tryReceive(), "2");
  EXPECT_EQ(subscription.tryReceive(), std::nullopt);

  // After cancel the subscription holds back no send and receives nothing.
  subscription.cancel();
  send("3", third);
  drain();
  EXPECT_TRUE(third);
  EXPECT_EQ(subscription.tryReceive(), std::nullopt);
}

TEST(BroadcastChannelThreadsTest, ConcurrentSendersLoseNothingForAWaitingSubscriber) {
  asio::io_context main;
  // Four threads send at once, so arrival order is not fixed; the values are sorted and each of 0
  // to 199 must appear exactly once.
  asio::thread_pool senders(4);
  BroadcastChannel<int> channel;
  auto sub = channel.subscribe();
  std::vector<int> received;
  constexpr int kValues = 200;
  launch(main.get_executor(), "receiver", [&]() -> asio::awaitable<void> {
    while (received.size() < kValues)
      received.push_back(co_await sub.receive());
  });
  for (int i = 0; i < kValues; ++i) {
    launch(senders.get_executor(), "sender",
           [&channel, i]() -> asio::awaitable<void> { co_await channel.send(i); });
  }
  while (received.size() < kValues) {
    main.restart();
    main.run_one_for(5s);
  }
  // join lets every sender task finish before the pool goes out of scope.
  senders.join();
  std::sort(received.begin(), received.end());
  for (int i = 0; i < kValues; ++i)
    EXPECT_EQ(received[i], i);
}

// Objects that outlive a runtime: a task waiting for a completion that another thread holds, and
// executors kept by whoever was handed them. Run under the asan and tsan presets, a use of the
// destroyed queues shows.
TEST(RuntimeTeardownTest, WorkThatOutlivesTheRuntimeIsLetGoWithoutRunning) {
  auto alive = std::make_shared<int>(0);
  // frame expires once the task's lambda, which holds alive, is destroyed.
  std::weak_ptr<int> frame = alive;
  std::optional<Completion<int>> held;
  asio::any_io_executor main;
  asio::any_io_executor workers;
  bool resumed = false;
  {
    Runtime runtime;
    main = runtime.dispatchers().main();
    workers = runtime.dispatchers().workers();
    std::promise<void> waiting;
    launch(main, "waits", [&, alive = std::move(alive)]() -> asio::awaitable<void> {
      co_await awaitCompletion<int>(main, [&](Completion<int> completion) {
        held = std::move(completion);
        waiting.set_value();
      });
      resumed = true;
    });
    runtime.startMainThread();
    // The scope ends only once the task is suspended and held holds its completion.
    waiting.get_future().wait();
  }
  EXPECT_FALSE(frame.expired());  // the task still waits, held by the completion
  (*held)(7);                     // hands its resumption to the destroyed runtime's main queue
  // The destroyed runtime's queue runs nothing, so the task never resumes, and calling the
  // completion let go of its frame.
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(frame.expired());
  held.reset();
  bool ran = false;
  // Executors kept past their runtime accept posts but run nothing.
  asio::post(main, [&] { ran = true; });
  asio::post(workers, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(main, main);
}

TEST(RuntimeTeardownTest, AFacadeThatOutlivesItsRuntimeClosesItsChannelsSafely) {
  // With subscribedFirst the subscription task runs before the runtime ends; otherwise it never
  // starts.
  for (bool subscribedFirst : {false, true}) {
    std::unique_ptr<DovraSdk> facade;
    {
      Runtime runtime;
      facade = std::make_unique<DovraSdk>(runtime.dispatchers().global());
      std::promise<void> started;
      launch(runtime.dispatchers().main(), "subscription",
             [&facade, &started]() -> asio::awaitable<void> {
               auto subscription = facade->loggingChannel().subscribe();
               started.set_value();
               for (;;)
                 co_await subscription.receive();
             });
      facade->logging(true);
      if (subscribedFirst) {
        runtime.startMainThread();
        started.get_future().wait();
      }
    }
    // Both calls happen after the runtime that gave the facade its global executor was destroyed.
    facade->logging(false);
    facade.reset();
  }
}

}  // namespace
}  // namespace zentavo::core
