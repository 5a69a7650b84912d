#pragma once
// DeviceLocalDataSourceImpl: the device identifiers in the device-identity database. Holds only
// the database; the database serialises its connections, so every member may be called from any
// worker, several at once.

#include <memory>

#include "data/db/device_local_data_source.hpp"
#include "db/zentavo_database.hpp"

namespace zentavo::core {

class DeviceLocalDataSourceImpl final : public DeviceLocalDataSource {
 public:
  explicit DeviceLocalDataSourceImpl(std::shared_ptr<db::ZentavoDatabase> database)
      : database_(std::move(database)) {}

  const std::shared_ptr<db::ZentavoDatabase>& database() const { return database_; }

  // Inserts the row in a transaction of its own. A database error is logged at ERROR and raised
  // (the transaction rolled back), not returned.
  RepositoryResult<void> saveDeviceID(const DeviceEntity& device) override;
  // The identifier of the row with the greatest timestamp among those whose identifier can be
  // sent; DatabaseError when there is none or the table cannot be read. A newer row whose
  // identifier cannot be sent (written by hand, or dated ahead by a clock set back) is removed,
  // with a WARNING that does not hold the value, so that it never stands in the way again.
  RepositoryResult<std::string> getDeviceID() override;
  RepositoryResult<void> clearAll() override;

 private:
  std::shared_ptr<db::ZentavoDatabase> database_;
};

}  // namespace zentavo::core
