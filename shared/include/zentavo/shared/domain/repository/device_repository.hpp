#pragma once
// DeviceRepository: registers the device with the back end and knows the device identifier it
// assigned. Implementations block the calling thread (a worker of the pool) while the back end
// or the database answers, and may be called from several workers at once.

#include <string>
#include <vector>

#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/domain/repository/repository_result.hpp"

namespace zentavo::core {

class DeviceRepository {
 public:
  virtual ~DeviceRepository() = default;

  // Registers `device` and gives the checks that this device is to run.
  virtual RepositoryResult<std::vector<CheckWithConfigurations>> registerDevice(
      const Device& device) = 0;
  // The stored device identifier; DatabaseError when none can be read.
  virtual RepositoryResult<std::string> getID() = 0;
};

}  // namespace zentavo::core
