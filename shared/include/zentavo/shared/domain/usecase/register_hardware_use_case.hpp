#pragma once

// RegisterHardwareUseCase: registers the device once at start and yields the checks to run.
// Its work (the data layer behind it) is supplied by the class that implements execute().

#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <vector>

namespace zentavo::core {

struct RegisterHardwareParameters {
  Device device;
  bool operator==(const RegisterHardwareParameters&) const = default;
};

class RegisterHardwareUseCase
    : public UseCase<RegisterHardwareParameters, std::vector<CheckWithConfigurations>> {
 public:
  using UseCase::UseCase;
};

}  // namespace zentavo::core
