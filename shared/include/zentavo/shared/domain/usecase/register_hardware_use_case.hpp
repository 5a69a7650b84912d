#pragma once

// RegisterHardwareUseCase: registers the device once at start and yields the checks to run.
// execute() blocks on the device repository; it runs on the dispatcher, several at once if asked.

#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/domain/repository/device_repository.hpp"
#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <memory>
#include <vector>

namespace zentavo::core {

struct RegisterHardwareParameters {
  Device device;
  bool operator==(const RegisterHardwareParameters&) const = default;
};

class RegisterHardwareUseCase
    : public UseCase<RegisterHardwareParameters, std::vector<CheckWithConfigurations>> {
 public:
  RegisterHardwareUseCase(std::shared_ptr<DeviceRepository> deviceRepository,
                          asio::any_io_executor dispatcher)
      : UseCase(std::move(dispatcher)), deviceRepository_(std::move(deviceRepository)) {}

  const std::shared_ptr<DeviceRepository>& deviceRepository() const { return deviceRepository_; }

  // The device repository's registration of parameters.device, unchanged.
  Outcome execute(const RegisterHardwareParameters& parameters) override;

 private:
  std::shared_ptr<DeviceRepository> deviceRepository_;
};

}  // namespace zentavo::core
