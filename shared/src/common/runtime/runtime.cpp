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

bool Runtime::claimMainQueue() {
  std::lock_guard lock(mutex_);
  if (mainClaimed_)
    return false;
  mainClaimed_ = true;
  return true;
}

bool Runtime::runMainQueue() {
  if (!claimMainQueue())
    return false;
  mainQueue_.run();
  return true;
}

void Runtime::startMainThread() {
  if (!claimMainQueue())
    return;
  std::lock_guard lock(mutex_);
  mainThread_.emplace([this] { mainQueue_.run(); });
}

void Runtime::stop() {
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
