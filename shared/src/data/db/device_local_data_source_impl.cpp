#include "data/db/device_local_data_source_impl.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace zentavo::core {

RepositoryResult<void> DeviceLocalDataSourceImpl::saveDeviceID(const DeviceEntity& device) {
  const db::Device row = device.toDbDevice();
  database_->transaction([&] { database_->zentavoDatabaseQueries().insertDevice(row); });
  return {};
}

RepositoryResult<std::string> DeviceLocalDataSourceImpl::getDeviceID() {
  try {
    DeviceEntity newest =
        database_->zentavoDatabaseQueries()
            .getLatestDevice([](std::string applicationBundle, std::string brand, std::string model,
                                std::string deviceSeed, std::int64_t timestamp) {
              return DeviceEntity(std::move(applicationBundle), std::move(brand), std::move(model),
                                  std::move(deviceSeed), timestamp);
            })
            .executeAsOne();
    return newest.applicationBundle();
  } catch (const std::exception&) {
    // No row, or no readable one: the cause itself is of no use to the caller.
    return Unexpected(exceptions::Failure::DatabaseError());
  }
}

RepositoryResult<void> DeviceLocalDataSourceImpl::clearAll() {
  database_->zentavoDatabaseQueries().deleteDevice();
  return {};
}

}  // namespace zentavo::core
