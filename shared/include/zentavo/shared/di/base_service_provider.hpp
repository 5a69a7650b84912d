#pragma once

// BaseServiceProvider: the core's dependency container, one per start of the SDK. It owns every
// long-lived object below the manager (the back-end service, the device-identity database, the
// data sources, the repositories and the three use cases) and keeps the platform objects through
// which the core calls the platform layer. A subclass supplies the four platform services it
// needs: the SQL driver, the reachability monitor, the log writer and the settings store.
//
// Every field except systemObserver and the dispatcher is set once, by init(); reading one before
// it is set raises std::logic_error naming it (e.g. "registerHardwareUseCase").
//
// Construct it and call init() on one thread (the host's) before the manager starts any task;
// afterwards the main queue and the worker threads only read it, so no lock guards it.

#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/backend/client/http/cancellation.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/settings_store.hpp"
#include "zentavo/platform/reachability.hpp"
#include "zentavo/shared/common/logging/dovra_log_sink.hpp"
#include "zentavo/shared/common/runtime/stop_gate.hpp"
#include "zentavo/shared/common/util/set_once.hpp"
#include "zentavo/shared/core/oauth2_credentials.hpp"
#include "zentavo/shared/core/util/device_info_provider.hpp"
#include "zentavo/shared/core/util/foreground_observer.hpp"
#include "zentavo/shared/core/util/system_observer.hpp"
#include "zentavo/shared/domain/usecase/register_hardware_use_case.hpp"
#include "zentavo/shared/domain/usecase/send_checks_for_action_use_case.hpp"
#include "zentavo/shared/domain/usecase/set_user_id_use_case.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>
#include <string>

namespace zentavo::core {

// Made and used by init() only; subclasses that use them include their headers.
namespace db {
class SqlDriver;
class ZentavoDatabase;
}  // namespace db
class DeviceLocalDataSource;
class RemoteDataSource;
class IdentifiersRepository;
class ChecksRepository;
class DeviceRepository;
class NetworkConnection;

class BaseServiceProvider {
 public:
  // `dispatcher`: the pool of background worker threads that the use cases run on.
  explicit BaseServiceProvider(asio::any_io_executor dispatcher)
      : dispatcher_(std::move(dispatcher)) {}
  virtual ~BaseServiceProvider() = default;
  BaseServiceProvider(const BaseServiceProvider&) = delete;
  BaseServiceProvider& operator=(const BaseServiceProvider&) = delete;

  // The driver of the device-identity database; read once, by init().
  virtual std::shared_ptr<db::SqlDriver> sqlDriver() const = 0;
  // The reachability monitor behind the network check; read once, by init().
  virtual std::shared_ptr<platform::Reachability> networkConnectionDetector() const = 0;
  // The core's console writer, installed by the logging switch each time logging is switched on.
  virtual std::shared_ptr<DovraLogSink> logger() const = 0;
  // The back-end client's settings store; read once, by init(). Null when the subclass has none.
  virtual std::shared_ptr<client::SettingsStore> settings() const = 0;

  // Wires the container: the back-end service from the builder, then the database, the data
  // sources, the repositories and the use cases, each made once and shared as they depend on each
  // other. Throws std::invalid_argument with the builder's message ("BaseUrl must be provided",
  // "APIKey must be provided", "Settings must be provided") and then sets nothing. After those,
  // it refuses the same way a base URL (without its trailing "/") or a non-empty token endpoint
  // that the transport cannot use: one with a NUL or another control character, one that libcurl's
  // URL parser refuses, or one whose scheme is not http or https. The message names the URL
  // ("BaseUrl", "AuthTokenUrl") and the reason, never the URL's text, e.g. "BaseUrl must use http
  // or https (it uses ftp)".
  void init(std::string apiBaseUrl, std::string apiKey, std::string packageName,
            std::string appVersion, const OAuth2Credentials& oAuth2Credentials,
            std::shared_ptr<SystemObserver> platformSystemObserver,
            std::shared_ptr<ForegroundObserver> platformForegroundObserver,
            std::shared_ptr<DeviceInfoProvider> platformDeviceInfoProvider);

  const asio::any_io_executor& dispatcher() const { return dispatcher_; }

  // The start that this container serves: once it is stopped (by stop() below), the container
  // stores nothing more (no device identifier, no access token). Made with the container; any
  // thread.
  const std::shared_ptr<StopGate>& stopGate() const { return stopGate_; }

  // Stops the start that this container serves (the manager's stop() calls it): first its
  // back-end exchanges, which end at once wherever they wait and send nothing more (no second
  // send after a refusal, no token request), then its stop gate, after the effect under way if
  // any. Any thread; later calls do nothing more.
  void stop();

  // The transport that init() hands to the builder for the back-end client's two HTTP clients,
  // so that a test can shorten its time-outs. Left unset, the client uses its default transport.
  // Either way, stop() ends this start's exchanges.
  void setHttpEngineForTesting(std::shared_ptr<client::HttpEngine> engine) {
    httpEngine_ = std::move(engine);
  }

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

 protected:
  // The objects init() makes, for subclasses; not part of the container's public interface.
  const std::shared_ptr<db::ZentavoDatabase>& zentavoDatabase() const {
    return zentavoDatabase_.get();
  }
  const std::shared_ptr<DeviceLocalDataSource>& deviceLocalDataSource() const {
    return deviceLocalDataSource_.get();
  }
  const std::shared_ptr<RemoteDataSource>& remoteDataSource() const {
    return remoteDataSource_.get();
  }
  const std::shared_ptr<IdentifiersRepository>& identifiersRepository() const {
    return identifiersRepository_.get();
  }
  const std::shared_ptr<ChecksRepository>& checksRepository() const {
    return checksRepository_.get();
  }
  const std::shared_ptr<DeviceRepository>& deviceRepository() const {
    return deviceRepository_.get();
  }
  const std::shared_ptr<NetworkConnection>& networkConnection() const {
    return networkConnection_.get();
  }
  const std::shared_ptr<client::ApiService>& api() const { return api_.get(); }
  // Null until init() has run.
  const std::shared_ptr<SystemObserver>& systemObserver() const { return systemObserver_; }

 private:
  SetOnce<std::shared_ptr<db::ZentavoDatabase>> zentavoDatabase_{"zentavoDatabase"};
  SetOnce<std::shared_ptr<DeviceLocalDataSource>> deviceLocalDataSource_{"deviceLocalDataSource"};
  SetOnce<std::shared_ptr<RemoteDataSource>> remoteDataSource_{"remoteDataSource"};
  SetOnce<std::shared_ptr<IdentifiersRepository>> identifiersRepository_{"identifiersRepository"};
  SetOnce<std::shared_ptr<ChecksRepository>> checksRepository_{"checksRepository"};
  SetOnce<std::shared_ptr<DeviceRepository>> deviceRepository_{"deviceRepository"};
  SetOnce<std::shared_ptr<NetworkConnection>> networkConnection_{"networkConnection"};
  SetOnce<std::shared_ptr<client::ApiService>> api_{"api"};
  std::shared_ptr<SystemObserver> systemObserver_;
  SetOnce<std::shared_ptr<ForegroundObserver>> foregroundObserver_{"foregroundObserver"};
  SetOnce<std::shared_ptr<DeviceInfoProvider>> deviceInfoProvider_{"deviceInfoProvider"};
  asio::any_io_executor dispatcher_;
  const std::shared_ptr<StopGate> stopGate_ = std::make_shared<StopGate>();
  // Carried by every exchange of the back-end service that init() makes.
  const std::shared_ptr<client::Cancellation> exchanges_ = std::make_shared<client::Cancellation>();
  std::shared_ptr<client::HttpEngine> httpEngine_;
  SetOnce<std::shared_ptr<RegisterHardwareUseCase>> registerHardwareUseCase_{
      "registerHardwareUseCase"};
  SetOnce<std::shared_ptr<SendChecksForActionUseCase>> sendChecksForActionUseCase_{
      "sendChecksForActionUseCase"};
  SetOnce<std::shared_ptr<SetUserIdUseCase>> setUserIdUseCase_{"setUserIdUseCase"};
};

}  // namespace zentavo::core
