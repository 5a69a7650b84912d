/*
 * Implements SystemClock on the standard clocks: wall time as milliseconds since the epoch, a
 * monotonic time from steady_clock, and a sleep that suspends a coroutine.
 */
#include "zentavo/shared/common/runtime/clock.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace zentavo::core {

int64_t SystemClock::wallMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Clock::MonotonicTime SystemClock::monotonicNow() {
  return std::chrono::steady_clock::now();
}

asio::awaitable<void> SystemClock::sleepFor(std::chrono::milliseconds delay) {
  // The timer runs on the awaiting coroutine's own executor.
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace zentavo::core
