#include "zentavo/shared/common/runtime/tasks.hpp"

#include "zentavo/shared/common/logging/log.hpp"

#include <atomic>
#include <new>

namespace zentavo::core {
namespace {

// What reaches the log when not even the line can be built: a fixed text, nothing allocated here.
constexpr std::string_view kShortOfMemory = "A task of the SDK failed and was dropped";

// The task starts that tests ask to fail.
std::atomic<int> failedTaskStarts{0};

}  // namespace

void reportTaskFailure(const std::string& task, std::exception_ptr failure) noexcept {
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      Log::error("Task " + task + " failed: " + e.what());
    } catch (...) {
      Log::error("Task " + task + " failed");
    }
  } catch (...) {
    Log::error(kShortOfMemory);
  }
}

void reportDroppedHandler(std::string_view queue) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      Log::error("A task on the " + std::string(queue) + " failed and was dropped: " + e.what());
    } catch (...) {
      Log::error("A task on the " + std::string(queue) + " failed and was dropped");
    }
  } catch (...) {
    Log::error(kShortOfMemory);
  }
}

void failTaskStartsForTesting(int count) {
  failedTaskStarts.store(count);
}

void detail::failTaskStartIfAsked() {
  int left = failedTaskStarts.load();
  while (left > 0) {
    if (failedTaskStarts.compare_exchange_weak(left, left - 1))
      throw std::bad_alloc();
  }
}

}  // namespace zentavo::core
