#pragma once

// Dispatchers: the queues and the clock that the core's tasks run on.
//
// - main(): the main queue, one serial io_context run by exactly one thread. Every task of the SDK
//   manager and every observer call runs here.
// - workers(): the pool of background worker threads for blocking work (HTTP, SQLite, file probes,
//   detections). Code running on it never queues a task on the same pool and then waits for it.
// - global(): the global concurrent queue (sends of the command facade).
// - clock(): wall clock, monotonic clock and timed waits.
//
// A Dispatchers value only refers to executors; it owns none of them. It is immutable and may be
// read from any thread.

#include "zentavo/shared/common/runtime/clock.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>
#include <utility>

namespace zentavo::core {

class Dispatchers {
 public:
  Dispatchers(asio::any_io_executor main, asio::any_io_executor workers,
              asio::any_io_executor global, std::shared_ptr<Clock> clock)
      : main_(std::move(main)),
        workers_(std::move(workers)),
        global_(std::move(global)),
        clock_(std::move(clock)) {}

  const asio::any_io_executor& main() const { return main_; }
  const asio::any_io_executor& workers() const { return workers_; }
  const asio::any_io_executor& global() const { return global_; }
  Clock& clock() const { return *clock_; }

 private:
  asio::any_io_executor main_;
  asio::any_io_executor workers_;
  asio::any_io_executor global_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace zentavo::core
