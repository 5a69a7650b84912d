#pragma once

// SendChecksForActionUseCase: sends the results of one pass with the identity headers and yields
// the back end's verdict (an action and its ticket). execute() blocks on the repositories; it runs
// on the dispatcher, several at once when passes overlap.

#include "zentavo/shared/common/models/action.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/core/util/system_observer.hpp"
#include "zentavo/shared/domain/repository/checks_repository.hpp"
#include "zentavo/shared/domain/repository/device_repository.hpp"
#include "zentavo/shared/domain/repository/identifiers_repository.hpp"
#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::core {

struct SendChecksForActionParameters {
  std::vector<CheckResult> checks;
  bool isForeground = false;  // whether the application was in the foreground when the pass ended
  bool operator==(const SendChecksForActionParameters&) const = default;
};

class SendChecksForActionUseCase
    : public UseCase<SendChecksForActionParameters, std::pair<Action, std::string>> {
 public:
  SendChecksForActionUseCase(std::shared_ptr<ChecksRepository> checksRepository,
                             std::shared_ptr<DeviceRepository> deviceRepository,
                             std::shared_ptr<IdentifiersRepository> identifiersRepository,
                             std::shared_ptr<SystemObserver> systemObserver,
                             asio::any_io_executor dispatcher)
      : UseCase(std::move(dispatcher)),
        checksRepository_(std::move(checksRepository)),
        deviceRepository_(std::move(deviceRepository)),
        identifiersRepository_(std::move(identifiersRepository)),
        systemObserver_(std::move(systemObserver)) {}

  const std::shared_ptr<ChecksRepository>& checksRepository() const { return checksRepository_; }
  const std::shared_ptr<DeviceRepository>& deviceRepository() const { return deviceRepository_; }
  const std::shared_ptr<IdentifiersRepository>& identifiersRepository() const {
    return identifiersRepository_;
  }
  const std::shared_ptr<SystemObserver>& systemObserver() const { return systemObserver_; }

  // Reads the stored device identifier (DatabaseError when there is none, before anything else),
  // then the location, and sends the results with the headers "X-DeviceLastLocation" (unless the
  // location is empty), "X-DeviceId" and "X-UserId" (unless empty), in this order. The answer's
  // action is looked up by its exact name: one that names no Action raises
  // std::invalid_argument. Internal failures come back as failed results.
  Outcome execute(const SendChecksForActionParameters& parameters) override;

  // The headers of a submission, in the order they are sent.
  static client::Metadata headers(const std::string& deviceId, const BaseLocation& location,
                                  bool isForeground, const Identifiers& identifiers);

 private:
  std::shared_ptr<ChecksRepository> checksRepository_;
  std::shared_ptr<DeviceRepository> deviceRepository_;
  std::shared_ptr<IdentifiersRepository> identifiersRepository_;
  std::shared_ptr<SystemObserver> systemObserver_;
};

}  // namespace zentavo::core
