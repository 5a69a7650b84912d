#pragma once

// DeviceStore: the device-identity database of a data folder, opened through the SDK's own driver,
// for tests and test tools that write or read device rows as a registration does. One thread at a
// time; several stores (in several processes) may use one folder at once, as the SDK's do.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "zentavo/shared/data/entities/device_entity.hpp"

namespace zentavo::core::testing {

class DeviceStore {
 public:
  // Nothing is opened until the first call.
  explicit DeviceStore(const std::filesystem::path& dataFolder);
  ~DeviceStore();
  DeviceStore(const DeviceStore&) = delete;
  DeviceStore& operator=(const DeviceStore&) = delete;

  // The database file that the SDK keeps in dataFolder.
  static std::filesystem::path databaseFile(const std::filesystem::path& dataFolder);

  // Appends row as a registration does; raises when it is not stored.
  void save(const DeviceEntity& row);

  // The newest identifier, as the SDK reads it when it starts; nothing when there is none or it
  // cannot be read.
  std::optional<std::string> newestIdentifier();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zentavo::core::testing
