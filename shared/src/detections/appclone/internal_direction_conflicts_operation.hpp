#pragma once
// InternalDirectionConflictsOperation: the INTERNAL_DIR_CONFLICTS check; runs once: later passes
// get its first result. Abstract: a platform subclass implements detect(), which may run on two
// worker threads at once. The configurations (empty until set) are replaced on the main queue
// before the first pass and only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class InternalDirectionConflictsOperation : public ConfigurableCheckOperation {
 public:
  // The configuration key of the suspicious internal path texts.
  static constexpr std::string_view SUSPICIOUS_PACKAGE_CONFIG =
      "suspicious_internal_path_name_texts";

  CheckType type() const override { return CheckType::INTERNAL_DIR_CONFLICTS; }
};

}  // namespace zentavo::core
