#pragma once

// Tasks: coroutines started on a queue with supervisor semantics, and hand-overs of blocking work
// to another executor.
//
// g++ 12 destroys a prvalue argument of a coroutine call twice when the call is the operand of
// co_await (`co_await f(T{...})`): pass coroutines named values (`co_await f(std::move(t))`).
//
// launch() starts a task; an exception that escapes it is logged and ends that task only, never
// another task and never the host. A task that cannot begin (its coroutine frame cannot be
// allocated) is logged and dropped the same way. runOn() runs a blocking function on another
// executor (the worker pool) and resumes the awaiting coroutine on its own executor with the
// result; the function's exception, if any, is rethrown in the awaiting coroutine.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zentavo::core {

// Logs at ERROR an exception that ended a task or kept it from beginning; called on the task's
// executor. Never throws: short of memory it logs a shorter line, or none.
void reportTaskFailure(const std::string& task, std::exception_ptr failure) noexcept;

// Logs at ERROR that a handler run on `queue` ("main queue", ...) ended with the exception being
// handled and was dropped. Call it from a catch block. Never throws, as reportTaskFailure().
void reportDroppedHandler(std::string_view queue) noexcept;

// Runs a queue on the calling thread: calls `run` (an io_context's run(), run_until(), ...) again
// after each exception that a handler lets out of it, which is reported and dropped, until `run`
// returns. io_context lets a run that a handler's exception ended be called again as it is.
template <class Run>
void runDroppingFailedHandlers(std::string_view queue, Run&& run) noexcept {
  for (;;) {
    try {
      run();
      return;
    } catch (...) {
      reportDroppedHandler(queue);
    }
  }
}

// Makes the next `count` task starts of launch() fail as the start of a coroutine fails when its
// frame cannot be allocated (std::bad_alloc), wherever they are launched.
void failTaskStartsForTesting(int count);

namespace detail {
// Throws std::bad_alloc for a task start that failTaskStartsForTesting() asked to fail.
void failTaskStartIfAsked();
}  // namespace detail

// Queues `task` (a callable that returns asio::awaitable<void>) on `executor`: it begins after
// everything already queued there, also when launch() is called on that executor's own thread, so
// tasks begin in the order in which they were launched. The callable itself is handed over, never
// a coroutine made from a temporary lambda, so its captures live as long as the task.
template <class TaskFn>
void launch(const asio::any_io_executor& executor, std::string name, TaskFn&& task) {
  asio::post(executor,
             [executor, name = std::move(name), task = std::forward<TaskFn>(task)]() mutable {
               // co_spawn allocates the task's frame: under an address-space limit it throws, and
               // this handler runs on a pool's thread, which an exception must never leave.
               try {
                 detail::failTaskStartIfAsked();
                 asio::co_spawn(executor, std::move(task), [name](std::exception_ptr failure) {
                   if (failure)
                     reportTaskFailure(name, failure);
                 });
               } catch (...) {
                 reportTaskFailure(name, std::current_exception());
               }
             });
}

namespace detail {
// The body of runOn()'s task: a coroutine function, not a lambda. g++ 12 destroys the captures of
// a capturing coroutine lambda twice when it is handed to co_spawn with use_awaitable.
template <class Fn>
asio::awaitable<std::invoke_result_t<Fn&>> callIn(Fn work) {
  co_return work();
}
}  // namespace detail

// Runs `work()` on `executor` and resumes the calling coroutine on its own executor with the
// result.
template <class Fn>
auto runOn(const asio::any_io_executor& executor, Fn work)
    -> asio::awaitable<std::invoke_result_t<Fn&>> {
  co_return co_await asio::co_spawn(executor, detail::callIn(std::move(work)), asio::use_awaitable);
}

}  // namespace zentavo::core
