#include "zentavo/shared/common/runtime/runtime.hpp"

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/tasks.hpp"
#include "zentavo/shared/common/runtime/thread_start_failure.hpp"

#include <asio/execution.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/require.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <new>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace zentavo::core {

namespace {

// An io_context or a thread_pool whose queued work can be let go while it stays allocated.
template <class Context>
class Abandonable : public Context {
 public:
  using Context::Context;
  // Destroys the work still queued; later work stays queued until the context is destroyed.
  void abandon() { this->shutdown(); }
};

}  // namespace

struct Runtime::Queues {
  // The pools start without threads of their own: the runtime's threads join them (attach()), so
  // that a start that cannot have them all can end those it has.
  Queues() : mainWork(asio::make_work_guard(main)), workers(0), global(0) {}

  // Lets queued work go and refuses later work: from then on what is posted is destroyed at once.
  void close() {
    {
      std::unique_lock lock(gate);
      closed = true;
    }
    // Destroying queued work may post again (a coroutine's frame letting its completion go): the
    // gate is closed already, so that work goes at once too.
    main.abandon();
    workers.abandon();
    global.abandon();
  }

  Abandonable<asio::io_context> main;
  asio::executor_work_guard<asio::io_context::executor_type> mainWork;
  Abandonable<asio::thread_pool> workers;
  Abandonable<asio::thread_pool> global;
  std::shared_mutex gate;  // shared by posts; held alone while closing
  bool closed = false;     // guarded by gate
};

namespace {

// Runs a handler of one of the runtime's queues; an exception that leaves it is logged at ERROR
// and goes no further, so that it ends neither the queue's run nor a pool's thread (which would
// end the process).
template <class Function>
class Guarded {
 public:
  Guarded(Function function, const char* queue) : function_(std::move(function)), queue_(queue) {}

  void operator()() {
    try {
      function_();
    } catch (...) {
      reportDroppedHandler(queue_);
    }
  }

 private:
  Function function_;
  const char* queue_;
};

// What keeps the queues allocated for the executors of one queue, and that queue's name in the
// log ("worker pool"). The executors count themselves here, so that an executor is its inner
// executor and one pointer: it fits in asio::any_io_executor's own storage, and copying it or
// requiring a property of it never allocates. Asio does both in destructors that must not throw
// (a strand scheduling its next handler), where a failed allocation would end the process.
struct QueueHold {
  QueueHold(std::shared_ptr<Runtime::Queues> queues, const char* name)
      : queues(std::move(queues)), name(name) {}

  const std::shared_ptr<Runtime::Queues> queues;
  const char* const name;
  std::atomic<std::size_t> executors{0};
};

// An executor of one of the runtime's queues that keeps the queues allocated while it exists,
// lets posted work go at once after the runtime has been destroyed, and runs every handler
// guarded.
template <class Inner>
class KeptExecutor {
 public:
  KeptExecutor(Inner inner, QueueHold* hold) noexcept : inner_(std::move(inner)), hold_(hold) {
    hold_->executors.fetch_add(1, std::memory_order_relaxed);
  }
  KeptExecutor(const KeptExecutor& other) noexcept : KeptExecutor(other.inner_, other.hold_) {}
  KeptExecutor& operator=(KeptExecutor other) noexcept {
    std::swap(inner_, other.inner_);
    std::swap(hold_, other.hold_);
    return *this;
  }
  ~KeptExecutor() {
    // Every executor made of one (by require(), prefer()) is destroyed, so this checks them all.
    static_assert(sizeof(KeptExecutor) <= sizeof(std::shared_ptr<void>) + sizeof(void*),
                  "an executor of the runtime must fit in asio::any_io_executor's own storage");
    if (hold_->executors.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete hold_;
  }

  template <class Property>
  auto query(const Property& property) const
      -> decltype(asio::query(std::declval<const Inner&>(), property)) {
    return asio::query(inner_, property);
  }

  template <class Property>
  auto require(const Property& property) const -> KeptExecutor<
      std::decay_t<decltype(asio::require(std::declval<const Inner&>(), property))>> {
    return {asio::require(inner_, property), hold_};
  }

  template <class Property>
  auto prefer(const Property& property) const -> KeptExecutor<
      std::decay_t<decltype(asio::prefer(std::declval<const Inner&>(), property))>> {
    return {asio::prefer(inner_, property), hold_};
  }

  template <class Function>
  void execute(Function&& function) const {
    auto& queues = *hold_->queues;
    {
      std::shared_lock lock(queues.gate);
      if (!queues.closed) {
        asio::execution::execute(
            inner_, Guarded<std::decay_t<Function>>(std::forward<Function>(function), hold_->name));
        return;
      }
    }
    // Closed: the work goes here, outside the lock, since letting it go may post again.
    std::decay_t<Function> dropped(std::forward<Function>(function));
    (void)dropped;
  }

  friend bool operator==(const KeptExecutor& a, const KeptExecutor& b) noexcept {
    return a.inner_ == b.inner_;
  }
  friend bool operator!=(const KeptExecutor& a, const KeptExecutor& b) noexcept {
    return !(a == b);
  }

 private:
  Inner inner_;
  QueueHold* hold_;
};

template <class Inner>
asio::any_io_executor kept(Inner inner, const std::shared_ptr<Runtime::Queues>& queues,
                           const char* queue) {
  auto hold = std::make_unique<QueueHold>(queues, queue);
  return KeptExecutor<Inner>(std::move(inner), hold.release());
}

constexpr const char* kMainQueue = "main queue";

}  // namespace

namespace {

// The thread starts that tests ask to fail: `after` starts succeed first, then `count` fail.
struct FailedThreadStarts {
  std::mutex mutex;
  int after = 0;  // guarded by mutex
  int count = 0;  // guarded by mutex
  std::atomic<bool> armed{false};
};

FailedThreadStarts& failedThreadStarts() {
  static FailedThreadStarts* const starts = new FailedThreadStarts();
  return *starts;
}

}  // namespace

void failThreadStartsForTesting(int count, int after) {
  auto& starts = failedThreadStarts();
  std::lock_guard lock(starts.mutex);
  starts.after = after;
  starts.count = count;
  starts.armed.store(count > 0);
}

bool detail::takeFailedThreadStart() {
  auto& starts = failedThreadStarts();
  if (!starts.armed.load())
    return false;
  std::lock_guard lock(starts.mutex);
  if (starts.after > 0) {
    --starts.after;
    return false;
  }
  if (starts.count == 0)
    return false;
  starts.armed.store(--starts.count > 0);
  return true;
}

Runtime::Runtime(std::shared_ptr<Clock> clock, std::size_t workerThreads, std::size_t globalThreads,
                 bool deferThreads)
    : queues_(std::make_shared<Queues>()),
      dispatchers_(kept(queues_->main.get_executor(), queues_, kMainQueue),
                   kept(queues_->workers.get_executor(), queues_, "worker pool"),
                   kept(queues_->global.get_executor(), queues_, "global queue"), std::move(clock)),
      workerThreads_(workerThreads),
      globalThreads_(globalThreads) {
  if (!deferThreads)
    startThreads();
}

Runtime::~Runtime() {
  stop();
  queues_->close();
}

Runtime& Runtime::shared() {
  // Never destroyed: tasks of the SDK live for the process and may still be queued at exit.
  static Runtime* const runtime =
      new Runtime(std::make_shared<SystemClock>(), kWorkerThreads, kGlobalThreads, true);
  return *runtime;
}

void Runtime::startThreads() {
  std::lock_guard lock(mutex_);
  if (stopped_ || !poolThreads_.empty())
    return;
  // Each thread waits at the gate until every one has started; a start that fails sends those
  // already started away before they join a pool.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    std::optional<bool> go;  // guarded by mutex
    bool await() {
      std::unique_lock lock(mutex);
      opened.wait(lock, [&] { return go.has_value(); });
      return *go;
    }
    void open(bool value) {
      {
        std::lock_guard lock(mutex);
        go = value;
      }
      opened.notify_all();
    }
  };
  auto gate = std::make_shared<Gate>();
  std::vector<std::thread> started;
  try {
    started.reserve(workerThreads_ + globalThreads_);
    for (std::size_t i = 0; i < workerThreads_ + globalThreads_; ++i) {
      const bool worker = i < workerThreads_;
      started.push_back(startThread([gate, queues = queues_, worker] {
        if (!gate->await())
          return;
        if (worker)
          queues->workers.attach();
        else
          queues->global.attach();
      }));
    }
  } catch (...) {
    gate->open(false);
    for (auto& thread : started)
      thread.join();
    try {
      throw;
    } catch (const std::bad_alloc&) {
      throw ThreadStartFailure("out of memory");
    }
  }
  gate->open(true);
  poolThreads_ = std::move(started);
}

asio::io_context& Runtime::mainQueue() {
  return queues_->main;
}

bool Runtime::beginHostRun() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  if (stopped_ || hostRunning_ || (mainOwner_ != std::thread::id() && mainOwner_ != self))
    return false;
  mainOwner_ = self;
  hostRunning_ = true;
  // A stopMainQueue() ended the previous run; no other thread runs the queue now.
  if (queues_->main.stopped())
    queues_->main.restart();
  return true;
}

void Runtime::endHostRun() {
  std::lock_guard lock(mutex_);
  hostRunning_ = false;
}

// A handler that throws past its guard (one posted on the io_context itself) is dropped and the
// run goes on, so the run always ends here and is always ended.
bool Runtime::runMainQueue() {
  if (!beginHostRun())
    return false;
  runDroppingFailedHandlers(kMainQueue, [&] { queues_->main.run(); });
  endHostRun();
  return true;
}

bool Runtime::runMainQueueFor(std::chrono::nanoseconds duration) {
  if (!beginHostRun())
    return false;
  // Saturated: a duration past the clock's range runs until stopMainQueue().
  const auto now = std::chrono::steady_clock::now();
  const auto until = duration < std::chrono::steady_clock::time_point::max() - now
                         ? now + duration
                         : std::chrono::steady_clock::time_point::max();
  runDroppingFailedHandlers(kMainQueue, [&] { queues_->main.run_until(until); });
  endHostRun();
  return true;
}

void Runtime::stopMainQueue() {
  std::lock_guard lock(mutex_);
  if (hostRunning_)
    queues_->main.stop();
}

void Runtime::startMainThread() {
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || mainOwner_ != std::thread::id())
      return;
    try {
      mainThread_.emplace(startThread([queues = queues_] {
        runDroppingFailedHandlers(kMainQueue, [&] { queues->main.run(); });
      }));
      mainOwner_ = mainThread_->get_id();
      return;
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  Log::error(failure);
}

void Runtime::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  queues_->mainWork.reset();
  queues_->main.stop();
  queues_->workers.stop();
  queues_->global.stop();
  std::optional<std::thread> thread;
  {
    std::lock_guard lock(mutex_);
    thread.swap(mainThread_);
  }
  if (thread && thread->joinable())
    thread->join();
  std::vector<std::thread> poolThreads;
  {
    std::lock_guard lock(mutex_);
    poolThreads.swap(poolThreads_);
  }
  for (auto& poolThread : poolThreads)
    poolThread.join();
  queues_->workers.join();
  queues_->global.join();
}

}  // namespace zentavo::core
