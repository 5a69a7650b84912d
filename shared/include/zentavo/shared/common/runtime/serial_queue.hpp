#pragma once

// SerialQueue: a private serial queue, named, with a thread of its own. Work posted to it runs one
// item at a time, in order, on that thread, never on the worker pool or the main queue, so that a
// worker blocked waiting for its answer can always be answered.
//
// The thread is the queue's alone for the queue's life. A queue that ends hands its thread, once
// the queued work is done, to the next queue that is made, so that short-lived queues (one per
// detection pass) do not each start a thread; a few such idle threads are kept for the process,
// and the destructor of a queue whose thread is not kept ends that thread and waits for it.
//
// Owned by whoever made it; the destructor finishes the queued work and waits for it, and must not
// run on the queue's own thread.

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace zentavo::core {

class SerialQueue {
 public:
  // The most threads of ended queues kept waiting for a new queue; one more ends instead.
  static constexpr std::size_t kIdleThreadsKept = 2;

  // Threads of ended queues that wait for a new queue right now (kIdleThreadsKept at most).
  static std::size_t idleThreads();

  // Raises ThreadStartFailure when no idle thread is kept and none can be started.
  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  asio::any_io_executor executor() { return context_.get_executor(); }
  // True when called from the queue's own thread.
  bool runsOnCurrentThread() const;

  // A thread of the process that serves one queue at a time.
  class Thread;

 private:
  std::string label_;
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::shared_ptr<Thread> thread_;
};

}  // namespace zentavo::core
