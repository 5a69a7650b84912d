#pragma once
// VpnNetworkPPPOperation: the NETWORK_NAME_IS_PPP check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include <string_view>

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class VpnNetworkPPPOperation : public ConfigurableCheckOperation {
 public:
  // The name of PPP interfaces.
  static constexpr std::string_view PPP_NETWORK_NAME = "ppp";

  CheckType type() const override { return CheckType::NETWORK_NAME_IS_PPP; }
  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
