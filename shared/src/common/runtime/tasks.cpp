#include "zentavo/shared/common/runtime/tasks.hpp"

#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {

void reportTaskFailure(const std::string& task, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    Log::error("Task " + task + " failed: " + e.what());
  } catch (...) {
    Log::error("Task " + task + " failed");
  }
}

}  // namespace zentavo::core
