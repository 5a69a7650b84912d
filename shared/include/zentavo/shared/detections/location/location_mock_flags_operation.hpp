#pragma once
// LocationMockFlagsOperation: the MOCK_LOCATION_FLAGS check by default; the type can be replaced
// with setType(); runs in every pass. Abstract: a platform subclass implements detect(), which may
// run on two worker threads at once. The configurations (empty until set) are replaced on the main
// queue before the first pass and only read afterwards.

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class LocationMockFlagsOperation : public ConfigurableCheckOperation {
 public:
  CheckType type() const override { return type_; }
  bool runtimeCheck() const override { return true; }
  // Replaces the check type; the cached result is left as it is.
  virtual void setType(CheckType type) { type_ = type; }

 private:
  CheckType type_ = CheckType::MOCK_LOCATION_FLAGS;
};

}  // namespace zentavo::core
