#include "data/db/device_local_data_source_impl.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "data/util/sendable_device_id.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {
namespace {

// How many rows whose identifier cannot be sent one read removes at most.
constexpr int kMaxUnsendableRemovals = 16;

}  // namespace

RepositoryResult<void> DeviceLocalDataSourceImpl::saveDeviceID(const DeviceEntity& device) {
  const db::Device row = device.toDbDevice();
  try {
    database_->transaction([&] { database_->zentavoDatabaseQueries().insertDevice(row); });
  } catch (const std::exception& error) {
    // The registration fails with it: the log says why (the database's message names the file
    // and the cause, never the row).
    Log::error(std::string("Cannot store the device identifier: ") + error.what());
    throw;
  }
  return {};
}

RepositoryResult<std::string> DeviceLocalDataSourceImpl::getDeviceID() {
  try {
    const auto& queries = database_->zentavoDatabaseQueries();
    // Each round removes the one row that it read, by its row identifier; after the last
    // removal the table is read once more, so that a row below the removed ones is used.
    for (int removed = 0;; ++removed) {
      auto [rowId, newest] = queries.getLatestDeviceWithRowId().executeAsOne();
      if (isSendableDeviceId(newest.applicationBundle))
        return std::move(newest.applicationBundle);
      if (removed == kMaxUnsendableRemovals)
        break;
      Log::warning("The stored device identifier cannot be sent " + unsendableDeviceIdReason() +
                   ": its row is removed");
      queries.deleteDeviceWithRowId(rowId);
    }
  } catch (const std::exception&) {
    // No row, or no readable one: the cause itself is of no use to the caller.
  }
  return Unexpected(exceptions::Failure::DatabaseError());
}

RepositoryResult<void> DeviceLocalDataSourceImpl::clearAll() {
  database_->zentavoDatabaseQueries().deleteDevice();
  return {};
}

}  // namespace zentavo::core
