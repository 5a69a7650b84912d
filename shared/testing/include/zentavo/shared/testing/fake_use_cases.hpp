#pragma once

// Fakes of the three use cases that the manager runs, for tests of the manager and of what is
// built on it. Each runs on the worker pool it is given, like the real ones, and answers what the
// test set.
//
// Threads: FakeSend may run on several worker threads at once (its state is guarded by `mutex`);
// the other two are called once at a time.

#include "zentavo/shared/domain/usecase/register_hardware_use_case.hpp"
#include "zentavo/shared/domain/usecase/send_checks_for_action_use_case.hpp"
#include "zentavo/shared/domain/usecase/set_user_id_use_case.hpp"

#include <asio/any_io_executor.hpp>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::core::testing {

class FakeRegister : public RegisterHardwareUseCase {
 public:
  explicit FakeRegister(asio::any_io_executor workers)
      : RegisterHardwareUseCase(nullptr, std::move(workers)) {}
  Outcome execute(const RegisterHardwareParameters&) override {
    ++calls;
    return outcome;
  }
  Outcome outcome = std::vector<CheckWithConfigurations>{};
  int calls = 0;
};

class FakeSend : public SendChecksForActionUseCase {
 public:
  explicit FakeSend(asio::any_io_executor workers)
      : SendChecksForActionUseCase(nullptr, nullptr, nullptr, nullptr, std::move(workers)) {}
  Outcome execute(const SendChecksForActionParameters& parameters) override {
    std::lock_guard lock(mutex);
    sent.push_back(parameters);
    if (!outcome.has_value() || !numberTickets)
      return outcome;
    return std::make_pair(outcome->first, outcome->second + std::to_string(sent.size()));
  }
  std::mutex mutex;
  Outcome outcome = std::make_pair(Action::SAFE, std::string("ticket"));  // guarded by mutex
  // When set, the n-th send answers the outcome's ticket followed by n ("ticket-" gives
  // "ticket-1", "ticket-2", ...), so that a test tells the verdicts of its passes apart.
  bool numberTickets = false;                       // guarded by mutex
  std::vector<SendChecksForActionParameters> sent;  // guarded by mutex
};

class FakeSetUserId : public SetUserIdUseCase {
 public:
  explicit FakeSetUserId(asio::any_io_executor workers)
      : SetUserIdUseCase(nullptr, std::move(workers)) {}
  Outcome execute(const SetUserIdParams& parameters) override {
    ids.push_back(parameters.id);
    return {};
  }
  std::vector<std::string> ids;
};

}  // namespace zentavo::core::testing
