/*
 * Gives tests a device table on disk: the constructor opens a database under the given data folder
 * through the driver factory and wraps it in the device data source, which save and
 * newestIdentifier then call. Parts sits behind a unique pointer, so the destructor is defined
 * here, where Parts is a complete type.
 */
#include "zentavo/shared/testing/device_store.hpp"

#include "data/db/device_local_data_source_impl.hpp"
#include "db/database_driver_factory.hpp"
#include "db/zentavo_database.hpp"

namespace zentavo::core::testing {

struct DeviceStore::Parts {
  explicit Parts(const std::filesystem::path& dataFolder)
      : devices(std::make_shared<db::ZentavoDatabase>(
            db::DatabaseDriverFactory(dataFolder).createDriver())) {}
  DeviceLocalDataSourceImpl devices;
};

DeviceStore::DeviceStore(const std::filesystem::path& dataFolder)
    : parts_(std::make_unique<Parts>(dataFolder)) {}

DeviceStore::~DeviceStore() = default;

std::filesystem::path DeviceStore::databaseFile(const std::filesystem::path& dataFolder) {
  // Joins the factory's folder and file names under dataFolder; nothing is opened or created.
  return dataFolder / db::DatabaseDriverFactory::kFolderName / db::DatabaseDriverFactory::kFileName;
}

void DeviceStore::save(const DeviceEntity& row) {
  (void)parts_->devices.saveDeviceID(row);  // raises when the row is not stored
}

// Returns nullopt when the data source has no identifier; otherwise it moves the stored string out
// of the optional.
std::optional<std::string> DeviceStore::newestIdentifier() {
  auto newest = parts_->devices.getDeviceID();
  if (!newest.has_value()) {
    return std::nullopt;
  }
  return *std::move(newest);
}

}  // namespace zentavo::core::testing
