#pragma once
// The checks that this device is to run, out of the back end's registration answer. Pure
// functions (apart from the warning they may log); callable from any thread.

#include <vector>

#include "data/util/os_version.hpp"
#include "zentavo/network-contract/view/quarv/device_check.hpp"
#include "zentavo/network-contract/view/quarv/device_response.hpp"
#include "zentavo/shared/common/models/check_with_configurations.hpp"

namespace zentavo::core {

// The answer's checks whose OS-version range is present and admits this device, in the answer's
// order, each with its own configuration and the answer's application configuration. A check
// type that names no CheckType logs the warning "Cannot find check with type <name>" and becomes
// OTHER. The OS version is read once.
std::vector<CheckWithConfigurations> checkTypeToOperate(
    const client::DeviceResponse& response, const OsVersionSource& osVersion = getOSVersion);

// The checks whose range admits the OS version v, in their order: v above the minimum (0 when
// absent) and not above the maximum (v itself when absent), both bounds as 32-bit floats. A check
// without a range is kept when v is above 0. The OS version is read once.
std::vector<client::DeviceCheck> filterDeviceVersion(
    const std::vector<client::DeviceCheck>& checks,
    const OsVersionSource& osVersion = getOSVersion);

}  // namespace zentavo::core
