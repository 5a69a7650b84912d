#pragma once

// Tasks: coroutines started on a queue with supervisor semantics, and hand-overs of blocking work
// to another executor.
//
// launch() starts a task; an exception that escapes it is logged and ends that task only, never
// another task and never the host. runOn() runs a blocking function on another executor (the
// worker pool) and resumes the awaiting coroutine on its own executor with the result; the
// function's exception, if any, is rethrown in the awaiting coroutine.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace zentavo::core {

// Logs an exception that ended a task; called on the task's executor.
void reportTaskFailure(const std::string& task, std::exception_ptr failure);

// Starts `task` (a callable that returns asio::awaitable<void>) on `executor`. The callable itself
// is handed over, never a coroutine made from a temporary lambda, so its captures live as long as
// the task.
template <class Executor, class TaskFn>
void launch(const Executor& executor, std::string name, TaskFn&& task) {
  asio::co_spawn(executor, std::forward<TaskFn>(task),
                 [name = std::move(name)](std::exception_ptr failure) {
                   if (failure)
                     reportTaskFailure(name, failure);
                 });
}

// Runs `work()` on `executor` and resumes the calling coroutine on its own executor with the
// result.
template <class Fn>
auto runOn(asio::any_io_executor executor, Fn work) -> asio::awaitable<std::invoke_result_t<Fn&>> {
  using R = std::invoke_result_t<Fn&>;
  co_return co_await asio::co_spawn(
      executor, [work = std::move(work)]() mutable -> asio::awaitable<R> { co_return work(); },
      asio::use_awaitable);
}

}  // namespace zentavo::core
