#pragma once

// Clock: the wall clock, the monotonic clock and timed waits of the core, behind one interface so
// that tests can run the periodic loop and measure durations in virtual time.
//
// Implementations are shared by every queue: all operations may be called from any thread.

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>

namespace zentavo::core {

class Clock {
 public:
  using MonotonicTime = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;

  // Milliseconds since 1970 by the wall clock.
  virtual int64_t wallMillis() = 0;
  // A reading of the monotonic clock; only differences between readings mean anything.
  virtual MonotonicTime monotonicNow() = 0;
  // Suspends the calling coroutine for `delay`, freeing its thread meanwhile; it resumes on the
  // executor it was running on.
  virtual asio::awaitable<void> sleepFor(std::chrono::milliseconds delay) = 0;
};

// The real clocks (system_clock, steady_clock) and an asio::steady_timer for waits.
class SystemClock final : public Clock {
 public:
  int64_t wallMillis() override;
  MonotonicTime monotonicNow() override;
  asio::awaitable<void> sleepFor(std::chrono::milliseconds delay) override;
};

}  // namespace zentavo::core
