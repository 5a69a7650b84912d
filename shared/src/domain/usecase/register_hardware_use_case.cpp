/*
 * Registers the device through the device repository and passes its answer on, wrapping a
 * repository failure in a UseCaseError.
 */
#include "zentavo/shared/domain/usecase/register_hardware_use_case.hpp"

namespace zentavo::core {

RegisterHardwareUseCase::Outcome RegisterHardwareUseCase::execute(
    const RegisterHardwareParameters& parameters) {
  auto registered = deviceRepository_->registerDevice(parameters.device);
  if (!registered.has_value())
    return Unexpected(UseCaseError(std::move(registered).error()));
  return std::move(registered).value();
}

}  // namespace zentavo::core
