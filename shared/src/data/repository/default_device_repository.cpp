#include "data/repository/default_device_repository.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/util/check_type_to_operate.hpp"
#include "data/util/sendable_device_id.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {
namespace {

// The stored identifier when there is one that can be sent; why there is none otherwise (a
// failed read, or an identifier that cannot be sent, which is said in the log).
RepositoryResult<std::string> sendableStoredId(DeviceLocalDataSource& localDataSource,
                                               std::string_view whatInstead) {
  auto stored = localDataSource.getDeviceID();
  if (stored.has_value() && !isSendableDeviceId(*stored)) {
    Log::warning("The stored device identifier cannot be sent " + unsendableDeviceIdReason() +
                 ": " + std::string(whatInstead));
    return Unexpected(exceptions::Failure::DatabaseError());
  }
  return stored;
}

}  // namespace

RepositoryResult<std::vector<CheckWithConfigurations>> DefaultDeviceRepository::registerDevice(
    const Device& device) {
  // A stored identifier replaces the device's own; without one (or when it cannot be read or
  // sent) the registration goes ahead with the device as it is.
  std::optional<std::string> storedId;
  if (auto stored = sendableStoredId(*localDataSource_, "registering with the device's own");
      stored.has_value())
    storedId = std::move(*stored);
  const Device registered = storedId ? device.copy({.applicationBundle = storedId}) : device;

  const client::RegistrationParams pairs = registered.toPairs();
  const client::Metadata metadata = registered.toMetadata(identifiersRepository_->getIdentifiers());
  auto response = remoteDataSource_->registerDevice(pairs, metadata);
  if (!response.has_value())
    return Unexpected(std::move(response).error());

  const DeviceEntity made = registered.toDeviceEntity();
  if (!isSendableDeviceId(response->applicationBundle())) {
    // Stored, it would make every later registration fail before anything is sent.
    const std::string reason = "The device identifier received cannot be used " +
                               unsendableDeviceIdReason() + ": not stored";
    Log::warning(reason);
    return Unexpected(
        std::make_shared<const exceptions::Failure::UnknownError>(reason, std::exception_ptr()));
  }
  const DeviceEntity entity(response->applicationBundle(), made.brand(), made.model(),
                            made.deviceSeed(), made.timestamp());
  // Whether the start is still wanted and the save are one step with its stop: a start replaced
  // while its answer was on the way stores nothing, so that the stored identifier is always one
  // that the latest start's back end gave.
  const auto save = [&] {
    auto saved = localDataSource_->saveDeviceID(entity);
    (void)saved;  // a failed save raises; the result itself says nothing more
  };
  if (stopGate_ == nullptr) {
    save();
  } else if (!stopGate_->runIfWanted(save)) {
    return Unexpected(std::make_shared<const exceptions::Failure::UnknownError>(
        "The start was stopped: the device identifier received is not stored",
        std::exception_ptr()));
  }

  return checkTypeToOperate(*response, osVersion_);
}

RepositoryResult<std::string> DefaultDeviceRepository::getID() {
  return sendableStoredId(*localDataSource_, "none is sent");
}

}  // namespace zentavo::core
