#pragma once
// InstalledAppsOperation: the installed-applications checks; a subclass supplies the check type;
// runs in every pass. Abstract: a platform subclass implements detect(), which may run on two
// worker threads at once. The configurations (empty until set) are replaced on the main queue
// before the first pass and only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class InstalledAppsOperation : public ConfigurableCheckOperation {
 public:
  // The configuration key of the suspicious applications.
  static constexpr std::string_view SUSPICIOUS_APPS_CONFIG = "suspicious_apps";

  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
