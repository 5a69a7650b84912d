#pragma once
// MultipleDisplaysOperation: the MULTIPLE_DISPLAYS check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include <utility>

#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::core {

class MultipleDisplaysOperation : public CheckOperation {
 public:
  CheckType type() const override { return CheckType::MULTIPLE_DISPLAYS; }
  const Configurations& configurations() const override { return configurations_; }
  bool runtimeCheck() const override { return true; }

  // Replaces the configuration map as a whole; the cached result is left as it is.
  virtual void setConfigurations(Configurations configurations) {
    configurations_ = std::move(configurations);
  }

 private:
  Configurations configurations_;
};

}  // namespace zentavo::core
