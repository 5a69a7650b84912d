#pragma once
// ConfigurableCheckOperation: a CheckOperation that holds its own configurations, for the operation
// classes whose platform subclass sets them (usually from its constructor). The configurations
// (empty until set) are replaced on the main queue before the first pass and only read afterwards,
// by detect() on worker threads too; the operation knows no main queue to check this against.

#include <utility>

#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::core {

class ConfigurableCheckOperation : public CheckOperation {
 public:
  const Configurations& configurations() const override { return configurations_; }

  // Replaces the configuration map as a whole; the cached result is left as it is.
  virtual void setConfigurations(Configurations configurations) {
    configurations_ = std::move(configurations);
  }

 private:
  Configurations configurations_;
};

}  // namespace zentavo::core
