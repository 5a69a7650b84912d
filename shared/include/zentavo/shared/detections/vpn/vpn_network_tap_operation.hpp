#pragma once
// VpnNetworkTAPOperation: the NETWORK_NAME_IS_TAP check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class VpnNetworkTAPOperation : public ConfigurableCheckOperation {
 public:
  // The name of TAP interfaces.
  static constexpr std::string_view TAP_NETWORK_NAME = "tap";

  CheckType type() const override { return CheckType::NETWORK_NAME_IS_TAP; }
  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
