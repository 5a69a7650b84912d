#include "data/db/device_local_data_source_impl.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "data/util/sendable_device_id.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {
namespace {

// How many identifiers that cannot be sent one read removes at most.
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
    // Each round removes every row of one identifier that cannot be sent; a table full of them
    // is not worked through in one read.
    for (int round = 0; round < kMaxUnsendableRemovals; ++round) {
      std::string newest =
          queries
              .getLatestDevice([](std::string applicationBundle, std::string brand,
                                  std::string model, std::string deviceSeed,
                                  std::int64_t timestamp) {
                return DeviceEntity(std::move(applicationBundle), std::move(brand),
                                    std::move(model), std::move(deviceSeed), timestamp);
              })
              .executeAsOne()
              .applicationBundle();
      if (isSendableDeviceId(newest))
        return newest;
      Log::warning("The stored device identifier cannot be sent " + unsendableDeviceIdReason() +
                   ": its rows are removed");
      queries.deleteDeviceWithIdentifier(newest);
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
