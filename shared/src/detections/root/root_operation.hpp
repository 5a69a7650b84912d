#pragma once
// RootOperation: the ROOT_CLIENT_LIB check; runs once: later passes get its first result.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class RootOperation : public ConfigurableCheckOperation {
 public:
  CheckType type() const override { return CheckType::ROOT_CLIENT_LIB; }
};

}  // namespace zentavo::core
