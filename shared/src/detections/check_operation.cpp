#include "zentavo/shared/detections/check_operation.hpp"

#include "zentavo/shared/common/runtime/completion.hpp"
#include "zentavo/shared/common/runtime/dispatchers.hpp"
#include "zentavo/shared/common/runtime/main_queue_check.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace zentavo::core {
namespace {

// What a run of detect() produced, and whether it may be cached.
struct Outcome {
  CheckResult result;
  bool cacheable;
};

int32_t clampToInt32(int64_t millis) {
  return static_cast<int32_t>(std::clamp<int64_t>(millis, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

asio::awaitable<CheckResult> CheckOperation::invoke(TriggeredBy triggeredBy,
                                                    const Dispatchers& dispatchers) {
  ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers.main());
  if (cachedResult_ && !runtimeCheck())
    co_return *cachedResult_;
  bool cacheable = true;
  CheckResult result = co_await executeDetection(triggeredBy, dispatchers, cacheable);
  ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers.main());
  // The first run to complete fills the cache; an overlapping run may have filled it meanwhile.
  if (!cachedResult_ && cacheable)
    cachedResult_ = result;
  co_return result;
}

asio::awaitable<CheckResult> CheckOperation::executeDetection(TriggeredBy triggeredBy,
                                                              const Dispatchers& dispatchers,
                                                              bool& cacheable) {
  const auto mark = dispatchers.clock().monotonicNow();
  Outcome outcome = co_await awaitCompletion<
      Outcome>(dispatchers.main(), [this, triggeredBy,
                                    &dispatchers](core::Completion<Outcome> complete) {
    asio::post(dispatchers.workers(), [this, triggeredBy, complete] {
      // A detection must complete with a result and never fail. One that throws anyway must
      // not stop the pass: its exception becomes a failed result of this operation, which is
      // not cached, so a later pass tries the detection again.
      try {
        detect(triggeredBy, [complete](CheckResult result) {
          complete(Outcome{std::move(result), true});
        });
      } catch (const std::exception& e) {
        complete(Outcome{CheckResult(false, type(), std::string(e.what()), 0, triggeredBy), false});
      } catch (...) {
        complete(Outcome{
            CheckResult(false, type(), std::string("unknown exception"), 0, triggeredBy), false});
      }
    });
  });
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      dispatchers.clock().monotonicNow() - mark);
  cacheable = outcome.cacheable;
  co_return outcome.result.copy({.durationMs = clampToInt32(elapsed.count())});
}

}  // namespace zentavo::core
