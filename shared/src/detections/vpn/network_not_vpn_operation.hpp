#pragma once
// NetworkNotVpnOperation: the NET_CAPABILITY_NOT_VPN check; runs in every pass.
// Abstract: a platform subclass implements detect(), which may run on two worker threads at once.
// The configurations (empty until set) are replaced on the main queue before the first pass and
// only read afterwards.

#include "zentavo/shared/detections/configurable_check_operation.hpp"

namespace zentavo::core {

class NetworkNotVpnOperation : public ConfigurableCheckOperation {
 public:
  CheckType type() const override { return CheckType::NET_CAPABILITY_NOT_VPN; }
  bool runtimeCheck() const override { return true; }
};

}  // namespace zentavo::core
