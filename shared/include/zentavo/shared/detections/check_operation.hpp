#pragma once
// CheckOperation: one detection the device runs for the back end. Platform subclasses implement
// detect(); the core calls invoke() on the main queue only. The cached result is read and written
// on the main queue only; detect() may run on two worker threads at once for the same object.
#include <asio/awaitable.hpp>
#include <functional>
#include <optional>
#include <string>
#include "zentavo/base/ordered_map.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/common/models/check_type.hpp"
#include "zentavo/shared/common/models/triggered_by.hpp"

namespace zentavo::core {
class Dispatchers;
// A check's configuration, in the order of the answer's members.
using Configurations = TextMap;

class CheckOperation {
 public:
  using Completion = std::function<void(CheckResult)>;
  virtual ~CheckOperation() = default;

  virtual CheckType type() const = 0;
  virtual const Configurations& configurations() const = 0;
  virtual bool runtimeCheck() const { return false; }
  // Runs on a worker thread; must call `completion` exactly once, from any thread.
  virtual void detect(TriggeredBy triggeredBy, Completion completion) = 0;

  // Main queue only: the cached result or a timed run of detect() on the worker pool.
  asio::awaitable<CheckResult> invoke(TriggeredBy triggeredBy, const Dispatchers& dispatchers);

 private:
  asio::awaitable<CheckResult> executeDetection(TriggeredBy triggeredBy,
                                                const Dispatchers& dispatchers, bool& cacheable);
  std::optional<CheckResult> cachedResult_;
};
}  // namespace zentavo::core
