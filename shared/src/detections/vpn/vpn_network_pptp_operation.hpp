#pragma once
// VpnNetworkPPTPOperation: the NETWORK_NAME_IS_PPTP check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class VpnNetworkPPTPOperation : public ConfigurableCheckOperation {
 public:
  // The name of PPTP interfaces.
  static constexpr std::string_view PPTP_NETWORK_NAME = "pptp";

  CheckType type() const override { return CheckType::NETWORK_NAME_IS_PPTP; }
  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
