#pragma once
// DeviceLocalDataSource: the device identifiers stored on the device, one entry per successful
// registration; the newest one is the current identifier. Implementations block the calling
// thread (a worker of the pool) on the disk and may be called from several workers at once.

#include <string>

#include "zentavo/shared/data/entities/device_entity.hpp"
#include "zentavo/shared/domain/repository/repository_result.hpp"

namespace zentavo::core {

class DeviceLocalDataSource {
 public:
  virtual ~DeviceLocalDataSource() = default;

  // Appends `device`. A failed write is raised, not returned.
  virtual RepositoryResult<void> saveDeviceID(const DeviceEntity& device) = 0;
  // The identifier of the newest entry; DatabaseError when there is none or it cannot be read.
  virtual RepositoryResult<std::string> getDeviceID() = 0;
  // Deletes every entry.
  virtual RepositoryResult<void> clearAll() = 0;
};

}  // namespace zentavo::core
