#pragma once

// makeDetection: the table from check type to the SDK's detection class. Each detection is built
// from the check's configuration map alone, keeps it as its configurations and never reads it.
// A check type without a row has no detection here. Callable from any thread.

#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/detections/check_operation.hpp"

#include <memory>
#include <vector>

namespace zentavo::sdk {

// A new detection for `check`, or nullptr when its type has none.
std::shared_ptr<core::CheckOperation> makeDetection(const core::CheckWithConfigurations& check);

// The check types that makeDetection() knows, in the table's order.
std::vector<core::CheckType> detectableCheckTypes();

}  // namespace zentavo::sdk
