#pragma once
// DefaultDeviceRepository: registers the device with the back end under the stored identifier,
// when there is one, and stores the identifier the back end assigns, unless the start it serves
// has been stopped meanwhile. Holds only references set at construction; callable from any worker,
// several at once.

#include <memory>

#include "data/db/device_local_data_source.hpp"
#include "data/network/remote_data_source.hpp"
#include "data/util/os_version.hpp"
#include "zentavo/shared/common/runtime/stop_gate.hpp"
#include "zentavo/shared/domain/repository/device_repository.hpp"
#include "zentavo/shared/domain/repository/identifiers_repository.hpp"

namespace zentavo::core {

class DefaultDeviceRepository final : public DeviceRepository {
 public:
  // `osVersion` gives the OS version number that the checks' ranges are tested against;
  // `stopGate`, when given, the start whose registrations store an identifier only while it is
  // wanted.
  DefaultDeviceRepository(std::shared_ptr<RemoteDataSource> remoteDataSource,
                          std::shared_ptr<DeviceLocalDataSource> localDataSource,
                          std::shared_ptr<IdentifiersRepository> identifiersRepository,
                          OsVersionSource osVersion = getOSVersion,
                          std::shared_ptr<StopGate> stopGate = nullptr)
      : remoteDataSource_(std::move(remoteDataSource)),
        localDataSource_(std::move(localDataSource)),
        identifiersRepository_(std::move(identifiersRepository)),
        osVersion_(std::move(osVersion)),
        stopGate_(std::move(stopGate)) {}

  const std::shared_ptr<RemoteDataSource>& remoteDataSource() const { return remoteDataSource_; }
  const std::shared_ptr<DeviceLocalDataSource>& localDataSource() const { return localDataSource_; }
  const std::shared_ptr<IdentifiersRepository>& identifiersRepository() const {
    return identifiersRepository_;
  }

  // Registers `device` under the stored identifier (its own applicationBundle when none can be
  // read or sent), stores the identifier of a successful answer and gives the answer's checks that
  // admit this device. A failed answer is returned as it is and nothing is stored; so is an answer
  // whose identifier could not be sent as a header value, as an UnknownError, and one that arrives
  // once the start has been stopped, as an UnknownError. Raises, after the
  // back end has answered: std::invalid_argument when the device to store has no
  // applicationBundle or the OS version is not a number, and the database's error when the store
  // fails. Raises std::domain_error, before any request, for a non-finite number in the device.
  RepositoryResult<std::vector<CheckWithConfigurations>> registerDevice(
      const Device& device) override;

  // The stored identifier; DatabaseError when none can be read, or when it cannot be sent (said
  // in the log).
  RepositoryResult<std::string> getID() override;

 private:
  std::shared_ptr<RemoteDataSource> remoteDataSource_;
  std::shared_ptr<DeviceLocalDataSource> localDataSource_;
  std::shared_ptr<IdentifiersRepository> identifiersRepository_;
  OsVersionSource osVersion_;
  std::shared_ptr<StopGate> stopGate_;  // null: always wanted
};

}  // namespace zentavo::core
