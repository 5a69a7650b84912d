#pragma once

// UseCase<P, R>: the runner shared by the core's use cases. invoke() moves execute() to the
// dispatcher (the worker pool) and hands its result back to the calling coroutine's queue. A
// general exception (anything derived from std::exception) raised by execute() becomes a failed
// result; an internal failure raised by it is not caught and reaches the caller raised.
//
// Use cases hold no mutable state: invoke() may run any number of times at once.

#include "zentavo/base/result.hpp"
#include "zentavo/shared/common/runtime/tasks.hpp"
#include "zentavo/shared/domain/usecase/use_case_error.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zentavo::core {

template <class P, class R>
class UseCase : public std::enable_shared_from_this<UseCase<P, R>> {
 public:
  using Parameters = P;
  using Value = R;
  using Outcome = Result<R, UseCaseError>;

  explicit UseCase(asio::any_io_executor dispatcher) : dispatcher_(std::move(dispatcher)) {}
  virtual ~UseCase() = default;

  const asio::any_io_executor& dispatcher() const { return dispatcher_; }

  // The use case's own work; blocking, runs on the dispatcher.
  virtual Outcome execute(const P& parameters) = 0;

  // Runs execute() at once on the calling thread, with invoke()'s handling of exceptions; only
  // for a use case whose work never blocks (storing a value in memory).
  Outcome invokeInPlace(const P& parameters) {
    try {
      return execute(parameters);
    } catch (const std::exception&) {
      return Unexpected(UseCaseError(std::current_exception()));
    }
  }

  // With `wanted`: a run that is no longer wanted by the time a worker takes it up (a stopped
  // start's registration, queued behind others) does not execute and fails at once.
  asio::awaitable<Outcome> invoke(P parameters, std::function<bool()> wanted = nullptr) {
    auto work = [self = this->shared_from_this(), parameters = std::move(parameters),
                 wanted = std::move(wanted)]() -> Outcome {
      if (wanted && !wanted())
        return Unexpected(
            UseCaseError(std::make_exception_ptr(std::runtime_error("No longer wanted"))));
      return self->invokeInPlace(parameters);
    };
    Outcome outcome = co_await runOn(dispatcher_, std::move(work));
    co_return outcome;
  }

 private:
  asio::any_io_executor dispatcher_;
};

}  // namespace zentavo::core
