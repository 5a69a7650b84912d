#pragma once
// AppSignatureValidationOperation: the APP_SIGNATURE check; runs once: later passes get its first
// result. Abstract: a platform subclass implements detect(), which may run on two worker threads at
// once. The configurations (empty until set) are replaced on the main queue before the first pass
// and only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class AppSignatureValidationOperation : public ConfigurableCheckOperation {
 public:
  // The configuration key of the expected signature.
  static constexpr std::string_view APP_SIGNATURE = "app_signature";

  CheckType type() const override { return CheckType::APP_SIGNATURE; }
};

}  // namespace zentavo::core
