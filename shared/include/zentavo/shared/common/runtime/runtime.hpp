#pragma once

// Runtime: owns the queues that the core runs on: the main queue, the worker pool and the global
// concurrent queue, plus the real clock.
//
// The main queue is one io_context run by exactly one thread: either the host runs it on a thread
// of its own (runMainQueue() until stopMainQueue(), or runMainQueueFor() for a while, as often as
// it likes, always from that same thread) or the runtime starts a thread for it
// (startMainThread()). Whichever comes first owns the main queue for the life of the runtime. The
// worker pool is sized for blocking work.
//
// The pools' threads start with the runtime, or, for the SDK's shared runtime, at the first
// startThreads(): a process near its thread limit then hears why at initialize() instead of
// ending. A start that cannot have every thread keeps none, raises ThreadStartFailure and may be
// tried again; work queued meanwhile waits for the threads.
//
// Failures: a handler that throws, on any of the queues, is logged at ERROR and dropped; its queue
// goes on, no exception leaves a run of the main queue, and none reaches a pool's thread.
//
// Thread safety: every member may be called from any thread. The destructor stops the queues and
// joins their threads; it must not run on one of them.
//
// Teardown in any order: the executors that dispatchers() hands out keep the queues' memory alive,
// so objects that outlive the runtime (a facade, a manager, a task waiting in a channel, a
// completion held by another thread) may still post, compare, track work with or let go of them.
// Once the runtime is destroyed, work queued on it is let go without running, and work posted
// later is let go at once.

#include "zentavo/shared/common/runtime/dispatchers.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zentavo::core {

class Runtime {
 public:
  static constexpr std::size_t kWorkerThreads = 8;
  static constexpr std::size_t kGlobalThreads = 2;

  // Starts the pools' threads at once unless `deferThreads` (then startThreads() does); raises
  // ThreadStartFailure when they cannot be had.
  explicit Runtime(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>(),
                   std::size_t workerThreads = kWorkerThreads,
                   std::size_t globalThreads = kGlobalThreads, bool deferThreads = false);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The process-wide runtime of the SDK, built on first use without threads (startThreads());
  // its main queue runs on a thread of its own unless the host called runMainQueue() first.
  static Runtime& shared();

  // Starts the worker pool's and the global queue's threads unless they run already (or the
  // runtime has stopped). All or none: when one cannot be had, those started for this try end
  // again and ThreadStartFailure tells why; a later call tries again.
  void startThreads();

  const Dispatchers& dispatchers() const { return dispatchers_; }
  asio::io_context& mainQueue();

  // Runs the main queue on the calling thread until stopMainQueue() or stop(). Refused (returns
  // false at once) when another thread owns the main queue, when the calling thread already runs
  // it, or after stop().
  bool runMainQueue();
  // As runMainQueue(), but returns after `duration` at the latest.
  bool runMainQueueFor(std::chrono::nanoseconds duration);
  // Makes a run of the owning host thread return soon; work still queued waits for its next run.
  // Does nothing when no host run is in progress, or when the runtime's own thread runs the queue.
  void stopMainQueue();
  // Starts a thread that runs the main queue, unless some thread already owns it. When no thread
  // can be had it logs why at ERROR, and a later call tries again.
  void startMainThread();
  // Stops the main queue and the pools; waits for the runtime's own threads.
  void stop();

  // The queues, shared with every executor that dispatchers() hands out.
  struct Queues;

 private:
  // Claims the main queue for a run on the calling thread; false when refused.
  bool beginHostRun();
  void endHostRun();

  std::shared_ptr<Queues> queues_;
  Dispatchers dispatchers_;
  std::mutex mutex_;
  // Guarded by mutex_: the thread that owns the main queue (none yet: default id), whether a host
  // run is in progress, the runtime's own main thread, and whether stop() ran.
  std::thread::id mainOwner_;
  bool hostRunning_ = false;
  std::optional<std::thread> mainThread_;
  bool stopped_ = false;
  // Guarded by mutex_: the sizes of the pools, and their threads once startThreads() succeeded.
  const std::size_t workerThreads_;
  const std::size_t globalThreads_;
  std::vector<std::thread> poolThreads_;
};

}  // namespace zentavo::core
