#pragma once

// FakeClock: a Clock in virtual time for tests. Time moves only when the test advances it; waits
// end when virtual time reaches their deadline. Use it with a main queue that the test drives
// itself (see runFor()).
//
// Thread safety: all members are guarded by mutex_; the timers it cancels belong to the executors
// of the waiting coroutines.

#include "zentavo/shared/common/runtime/clock.hpp"

#include <asio/io_context.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace zentavo::core::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t wallMillis = 1'700'000'000'000) : wallStart_(wallMillis) {}

  int64_t wallMillis() override {
    std::lock_guard lock(mutex_);
    return wallStart_ + elapsed_.count();
  }

  MonotonicTime monotonicNow() override {
    std::lock_guard lock(mutex_);
    return MonotonicTime(elapsed_);
  }

  asio::awaitable<void> sleepFor(std::chrono::milliseconds delay) override {
    asio::steady_timer timer(co_await asio::this_coro::executor,
                             asio::steady_timer::time_point::max());
    // Unregisters the wait however the coroutine ends, also when its frame is destroyed unresumed.
    struct Registration {
      FakeClock* clock;
      asio::steady_timer* timer;
      ~Registration() {
        std::lock_guard lock(clock->mutex_);
        std::erase_if(clock->waiters_, [this](const auto& entry) { return entry.second == timer; });
      }
    } registration{this, &timer};
    {
      std::lock_guard lock(mutex_);
      waiters_.emplace(elapsed_ + std::max(delay, std::chrono::milliseconds(0)), &timer);
    }
    asio::error_code ignored;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }

  // Moves virtual time forward by `step` and ends every wait whose deadline has come. The waiting
  // coroutines resume when their executor next runs.
  void advance(std::chrono::milliseconds step) {
    std::lock_guard lock(mutex_);
    elapsed_ += step;
    while (!waiters_.empty() && waiters_.begin()->first <= elapsed_) {
      waiters_.begin()->second->cancel();
      waiters_.erase(waiters_.begin());
    }
  }

  // The deadline of the earliest wait, as virtual time elapsed since the clock was made.
  std::optional<std::chrono::milliseconds> nextDeadline() const {
    std::lock_guard lock(mutex_);
    if (waiters_.empty())
      return std::nullopt;
    return waiters_.begin()->first;
  }

  std::chrono::milliseconds elapsed() const {
    std::lock_guard lock(mutex_);
    return elapsed_;
  }

  // Runs `queue` through `span` of virtual time: advances from deadline to deadline, letting the
  // queue run everything that is ready at each step, so that waits started on the way are honoured.
  void runFor(asio::io_context& queue, std::chrono::milliseconds span) {
    const auto end = elapsed() + span;
    drain(queue);
    for (;;) {
      auto next = nextDeadline();
      if (!next || *next > end)
        break;
      advance(*next - elapsed());
      drain(queue);
    }
    advance(end - elapsed());
    drain(queue);
  }

  static void drain(asio::io_context& queue) {
    queue.restart();
    queue.poll();
  }

 private:
  mutable std::mutex mutex_;
  const int64_t wallStart_;
  std::chrono::milliseconds elapsed_{0};                                   // guarded by mutex_
  std::multimap<std::chrono::milliseconds, asio::steady_timer*> waiters_;  // guarded by mutex_
};

}  // namespace zentavo::core::testing
