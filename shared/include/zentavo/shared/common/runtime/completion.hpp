#pragma once

// awaitCompletion: suspends a coroutine until a callback-style operation calls its completion,
// then resumes the coroutine on a chosen executor. The completion may be called from any thread;
// only its first call counts. This is how results of work on other threads (a detection's
// completion, a broadcast channel hand-over) come back to the queue that waits for them.

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace zentavo::core {

template <class T>
using Completion = std::function<void(T)>;

// Calls `start(completion)` at once, on the calling thread; the awaiting coroutine resumes on
// `resumeOn` with the value handed to the first call of `completion`. Even a completion called
// from inside `start` resumes the coroutine through a post, never inline.
template <class T, class Start>
asio::awaitable<T> awaitCompletion(asio::any_io_executor resumeOn, Start start) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [resumeOn](auto handler, Start begin) mutable {
        using Handler = decltype(handler);
        struct State {
          std::mutex mutex;
          std::unique_ptr<Handler> handler;  // guarded by mutex; taken by the first completion
        };
        auto state = std::make_shared<State>();
        state->handler = std::make_unique<Handler>(std::move(handler));
        Completion<T> completion = [state, resumeOn](T value) {
          std::unique_ptr<Handler> taken;
          {
            std::lock_guard lock(state->mutex);
            taken = std::move(state->handler);
          }
          if (!taken)
            return;
          asio::post(resumeOn, [handler = std::move(*taken), value = std::move(value)]() mutable {
            std::move(handler)(std::move(value));
          });
        };
        begin(std::move(completion));
      },
      asio::use_awaitable, std::move(start));
}

}  // namespace zentavo::core
