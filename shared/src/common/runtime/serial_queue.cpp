#include "zentavo/shared/common/runtime/serial_queue.hpp"

#include "zentavo/shared/common/runtime/tasks.hpp"
#include "zentavo/shared/common/runtime/thread_start_failure.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace zentavo::core {

// Runs the context it is handed until that context runs out of work, then waits for the next one.
// Whoever lets the object go ends and joins its thread first (finish()), so a thread of a serial
// queue is either serving a queue, idle among the kept ones, or gone.
class SerialQueue::Thread {
 public:
  static std::shared_ptr<Thread> start() {
    auto thread = std::make_shared<Thread>();
    thread->thread_ = startThread([raw = thread.get()] { raw->loop(); });
    thread->id_ = thread->thread_.get_id();
    return thread;
  }

  // Runs `context` on this thread until it has no work left.
  void serve(asio::io_context& context) {
    std::lock_guard lock(mutex_);
    context_ = &context;
    changed_.notify_all();
  }

  // Waits until the context handed over last has no work left.
  void awaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return context_ == nullptr; });
  }

  // Ends the thread once it is idle and waits until it has ended. Not on the thread itself.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }

  std::thread::id id() const { return id_; }

 private:
  void loop() {
    for (;;) {
      asio::io_context* context = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return context_ != nullptr || ending_; });
        if (context_ == nullptr)
          return;
        context = context_;
      }
      // A handler that throws is dropped; the thread goes on serving its queue.
      runDroppingFailedHandlers("serial queue", [&] { context->run(); });
      std::lock_guard lock(mutex_);
      context_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id id_;                   // set by start(), read-only afterwards
  asio::io_context* context_ = nullptr;  // guarded by mutex_: the context being served, if any
  bool ending_ = false;                  // guarded by mutex_
  std::thread thread_;                   // set by start(); joined by finish()
};

namespace {

// The idle threads of ended queues. Never destroyed: its threads wait in it until the process ends.
class IdleThreads {
 public:
  static IdleThreads& instance() {
    static IdleThreads* const threads = new IdleThreads();
    return *threads;
  }

  std::shared_ptr<SerialQueue::Thread> take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto thread = std::move(idle_.back());
        idle_.pop_back();
        return thread;
      }
    }
    return SerialQueue::Thread::start();
  }

  void give(std::shared_ptr<SerialQueue::Thread> thread) {
    {
      std::lock_guard lock(mutex_);
      if (idle_.size() < SerialQueue::kIdleThreadsKept) {
        idle_.push_back(std::move(thread));
        return;
      }
    }
    thread->finish();
  }

  std::size_t idleCount() {
    std::lock_guard lock(mutex_);
    return idle_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<SerialQueue::Thread>> idle_;  // guarded by mutex_
};

}  // namespace

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)),
      work_(asio::make_work_guard(context_)),
      thread_(IdleThreads::instance().take()) {
  thread_->serve(context_);
}

SerialQueue::~SerialQueue() {
  work_.reset();
  thread_->awaitIdle();
  IdleThreads::instance().give(std::move(thread_));
}

std::size_t SerialQueue::idleThreads() {
  return IdleThreads::instance().idleCount();
}

bool SerialQueue::runsOnCurrentThread() const {
  return std::this_thread::get_id() == thread_->id();
}

}  // namespace zentavo::core
