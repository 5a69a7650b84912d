#include "zentavo/shared/common/runtime/tasks.hpp"

namespace zentavo::core {

void reportTaskFailure(const std::string& task, std::exception_ptr failure) {
  (void)task;
  (void)failure;
}

}  // namespace zentavo::core
