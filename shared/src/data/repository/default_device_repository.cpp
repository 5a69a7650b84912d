#include "data/repository/default_device_repository.hpp"

#include <optional>
#include <string>
#include <utility>

#include "common/util/check_type_to_operate.hpp"
#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {

RepositoryResult<std::vector<CheckWithConfigurations>> DefaultDeviceRepository::registerDevice(
    const Device& device) {
  // A stored identifier replaces the device's own; without one (or when it cannot be read) the
  // registration goes ahead with the device as it is.
  auto storedId = localDataSource_->getDeviceID();
  const Device registered =
      storedId.has_value()
          ? device.copy({.applicationBundle = std::optional<std::string>(*storedId)})
          : device;

  const client::RegistrationParams pairs = registered.toPairs();
  const client::Metadata metadata = registered.toMetadata(identifiersRepository_->getIdentifiers());
  auto response = remoteDataSource_->registerDevice(pairs, metadata);
  if (!response.has_value())
    return Unexpected(std::move(response).error());

  const DeviceEntity made = registered.toDeviceEntity();
  const DeviceEntity entity(response->applicationBundle(), made.brand(), made.model(),
                            made.deviceSeed(), made.timestamp());
  auto saved = localDataSource_->saveDeviceID(entity);
  (void)saved;  // a failed save raises; the result itself says nothing more

  return checkTypeToOperate(*response, osVersion_);
}

RepositoryResult<std::string> DefaultDeviceRepository::getID() {
  return localDataSource_->getDeviceID();
}

}  // namespace zentavo::core
