#pragma once

// DrivenQueues: the core's main queue, worker pool and global queue as io_contexts that the test
// runs itself, on its own thread, and a clock in virtual time. A fixture derives from it beside
// ::testing::Test and hands dispatchers() to what it tests.
//
// Not thread-safe: only the test's thread drives the queues.

#include "zentavo/shared/common/runtime/dispatchers.hpp"
#include "zentavo/shared/testing/fake_clock.hpp"

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zentavo::core::testing {

class DrivenQueues {
 protected:
  Dispatchers dispatchers() {
    return Dispatchers(main_.get_executor(), workers_.get_executor(), global_.get_executor(),
                       clock_);
  }

  // Runs every queue until none has anything ready.
  void drain() { drainQueues({&main_, &workers_, &global_}); }
  // Runs the main and global queues only: work handed to the worker pool waits.
  void drainWithoutWorkers() { drainQueues({&main_, &global_}); }

  // Calls `f` on the main queue, where members that live there may be used, and returns what it
  // returns. Handlers that were ready before it run first; what it queues waits for the next drain.
  template <class F>
  std::invoke_result_t<F&> onMain(F f) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      runOnMain(f);
    } else if constexpr (std::is_reference_v<R>) {
      std::remove_reference_t<R>* result = nullptr;
      runOnMain([&] { result = &f(); });
      return *result;
    } else {
      std::optional<R> result;
      runOnMain([&] { result.emplace(f()); });
      return std::move(*result);
    }
  }

  asio::io_context main_, workers_, global_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();

 private:
  static void drainQueues(std::initializer_list<asio::io_context*> queues) {
    for (bool ran = true; ran;) {
      ran = false;
      for (auto* queue : queues) {
        queue->restart();
        ran |= queue->poll() > 0;
      }
    }
  }

  void runOnMain(const std::function<void()>& f) {
    bool done = false;
    asio::post(main_, [&] {
      f();
      done = true;
    });
    main_.restart();
    while (!done)
      main_.run_one();
  }
};

}  // namespace zentavo::core::testing
