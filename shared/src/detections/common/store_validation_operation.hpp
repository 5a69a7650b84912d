#pragma once
// StoreValidationOperation: the STORE_VALIDATION check; runs once: later passes get its first
// result. Abstract: a platform subclass implements detect(), which may run on two worker threads at
// once. The configurations (empty until set) are replaced on the main queue before the first pass
// and only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class StoreValidationOperation : public ConfigurableCheckOperation {
 public:
  // The configuration key of the accepted stores.
  static constexpr std::string_view CONFIGURATION_KEY = "stores";

  CheckType type() const override { return CheckType::STORE_VALIDATION; }
};

}  // namespace zentavo::core
