#pragma once
// EmulatorOperation: the EMULATOR_CLIENT_LIB check; runs once: later passes get its first result.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// Holds no configurations: a subclass supplies configurations().

#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::core {

class EmulatorOperation : public CheckOperation {
 public:
  CheckType type() const override { return CheckType::EMULATOR_CLIENT_LIB; }
};

}  // namespace zentavo::core
