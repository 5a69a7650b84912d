#pragma once
// JailbreakFridaOperation: the JAILBREAK_FRIDA_DETECTION check; runs once: later passes get its
// first result. Abstract: a platform subclass implements detect(), which may run on two worker
// threads at once. The configurations (empty until set) are replaced on the main queue before the
// first pass and only read afterwards.

#include <utility>

#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::core {

class JailbreakFridaOperation : public CheckOperation {
 public:
  CheckType type() const override { return CheckType::JAILBREAK_FRIDA_DETECTION; }
  const Configurations& configurations() const override { return configurations_; }

  // Replaces the configuration map as a whole; the cached result is left as it is.
  virtual void setConfigurations(Configurations configurations) {
    configurations_ = std::move(configurations);
  }

 private:
  Configurations configurations_;
};

}  // namespace zentavo::core
