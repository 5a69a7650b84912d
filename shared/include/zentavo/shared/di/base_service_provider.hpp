#pragma once

// BaseServiceProvider: the core's dependency container, one per start of the SDK. It keeps the
// platform objects through which the core calls the platform layer and the use cases that the SDK
// manager runs. Every member below except the dispatcher is set once; reading one before it is set
// raises std::logic_error naming it.
//
// Members are written on the host's thread before the manager starts any task and only read
// afterwards (main queue and worker threads), so no lock guards them.

#include "zentavo/shared/common/logging/dovra_log_sink.hpp"
#include "zentavo/shared/common/util/set_once.hpp"
#include "zentavo/shared/core/util/device_info_provider.hpp"
#include "zentavo/shared/core/util/foreground_observer.hpp"
#include "zentavo/shared/domain/usecase/register_hardware_use_case.hpp"
#include "zentavo/shared/domain/usecase/send_checks_for_action_use_case.hpp"
#include "zentavo/shared/domain/usecase/set_user_id_use_case.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>

namespace zentavo::core {

class BaseServiceProvider {
 public:
  explicit BaseServiceProvider(asio::any_io_executor dispatcher)
      : dispatcher_(std::move(dispatcher)) {}
  virtual ~BaseServiceProvider() = default;

  // The core's console writer, installed by the logging switch each time logging is switched on.
  virtual std::shared_ptr<DovraLogSink> logger() const = 0;

  const asio::any_io_executor& dispatcher() const { return dispatcher_; }

  const std::shared_ptr<ForegroundObserver>& foregroundObserver() const {
    return foregroundObserver_.get();
  }
  void setForegroundObserver(std::shared_ptr<ForegroundObserver> observer) {
    foregroundObserver_.set(std::move(observer));
  }
  const std::shared_ptr<DeviceInfoProvider>& deviceInfoProvider() const {
    return deviceInfoProvider_.get();
  }
  void setDeviceInfoProvider(std::shared_ptr<DeviceInfoProvider> provider) {
    deviceInfoProvider_.set(std::move(provider));
  }
  const std::shared_ptr<RegisterHardwareUseCase>& registerHardwareUseCase() const {
    return registerHardwareUseCase_.get();
  }
  void setRegisterHardwareUseCase(std::shared_ptr<RegisterHardwareUseCase> useCase) {
    registerHardwareUseCase_.set(std::move(useCase));
  }
  const std::shared_ptr<SendChecksForActionUseCase>& sendChecksForActionUseCase() const {
    return sendChecksForActionUseCase_.get();
  }
  void setSendChecksForActionUseCase(std::shared_ptr<SendChecksForActionUseCase> useCase) {
    sendChecksForActionUseCase_.set(std::move(useCase));
  }
  const std::shared_ptr<SetUserIdUseCase>& setUserIdUseCase() const {
    return setUserIdUseCase_.get();
  }
  void setSetUserIdUseCase(std::shared_ptr<SetUserIdUseCase> useCase) {
    setUserIdUseCase_.set(std::move(useCase));
  }

 private:
  asio::any_io_executor dispatcher_;
  SetOnce<std::shared_ptr<ForegroundObserver>> foregroundObserver_{"foregroundObserver"};
  SetOnce<std::shared_ptr<DeviceInfoProvider>> deviceInfoProvider_{"deviceInfoProvider"};
  SetOnce<std::shared_ptr<RegisterHardwareUseCase>> registerHardwareUseCase_{
      "registerHardwareUseCase"};
  SetOnce<std::shared_ptr<SendChecksForActionUseCase>> sendChecksForActionUseCase_{
      "sendChecksForActionUseCase"};
  SetOnce<std::shared_ptr<SetUserIdUseCase>> setUserIdUseCase_{"setUserIdUseCase"};
};

}  // namespace zentavo::core
