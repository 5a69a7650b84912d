#pragma once
// AppDebuggableOperation: the APP_DEBUGGABLE check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class AppDebuggableOperation : public ConfigurableCheckOperation {
 public:
  CheckType type() const override { return CheckType::APP_DEBUGGABLE; }
  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
