#include "zentavo/shared/common/runtime/runtime.hpp"

namespace zentavo::core {

Runtime::Runtime(std::shared_ptr<Clock> clock, std::size_t workerThreads, std::size_t globalThreads)
    : mainWork_(asio::make_work_guard(mainQueue_)),
      workers_(workerThreads),
      global_(globalThreads),
      dispatchers_(mainQueue_.get_executor(), workers_.get_executor(), global_.get_executor(),
                   std::move(clock)) {}

Runtime::~Runtime() {
  stop();
}

Runtime& Runtime::shared() {
  // Never destroyed: tasks of the SDK live for the process and may still be queued at exit.
  static Runtime* const runtime = new Runtime();
  return *runtime;
}

bool Runtime::beginHostRun() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  if (stopped_ || hostRunning_ || (mainOwner_ != std::thread::id() && mainOwner_ != self))
    return false;
  mainOwner_ = self;
  hostRunning_ = true;
  // A stopMainQueue() ended the previous run; no other thread runs the queue now.
  if (mainQueue_.stopped())
    mainQueue_.restart();
  return true;
}

void Runtime::endHostRun() {
  std::lock_guard lock(mutex_);
  hostRunning_ = false;
}

bool Runtime::runMainQueue() {
  if (!beginHostRun())
    return false;
  mainQueue_.run();
  endHostRun();
  return true;
}

bool Runtime::runMainQueueFor(std::chrono::nanoseconds duration) {
  if (!beginHostRun())
    return false;
  mainQueue_.run_for(duration);
  endHostRun();
  return true;
}

void Runtime::stopMainQueue() {
  std::lock_guard lock(mutex_);
  if (hostRunning_)
    mainQueue_.stop();
}

void Runtime::startMainThread() {
  std::lock_guard lock(mutex_);
  if (stopped_ || mainOwner_ != std::thread::id())
    return;
  mainThread_.emplace([this] { mainQueue_.run(); });
  mainOwner_ = mainThread_->get_id();
}

void Runtime::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  mainWork_.reset();
  mainQueue_.stop();
  workers_.stop();
  global_.stop();
  std::optional<std::thread> thread;
  {
    std::lock_guard lock(mutex_);
    thread.swap(mainThread_);
  }
  if (thread && thread->joinable())
    thread->join();
  workers_.join();
  global_.join();
}

}  // namespace zentavo::core
