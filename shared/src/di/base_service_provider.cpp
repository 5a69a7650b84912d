#include "zentavo/shared/di/base_service_provider.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/logging/sdk_logger.hpp"
#include "common/util/network_connection_impl.hpp"
#include "data/db/device_local_data_source_impl.hpp"
#include "data/network/remote_data_source_impl.hpp"
#include "data/repository/default_checks_repository.hpp"
#include "data/repository/default_device_repository.hpp"
#include "data/repository/default_identifiers_repository.hpp"
#include "data/settings/bound_token_settings_store.hpp"
#include "data/settings/stoppable_settings_store.hpp"
#include "zentavo/network-contract/backend/client/http/usable_url.hpp"
#include "zentavo/network-contract/backend/client/zentavo_service_builder.hpp"

namespace zentavo::core {
namespace {

// Refuses a URL for which `reason` has one; `name` says which URL, never its text.
void requireUsableUrl(const char* name, const std::optional<std::string>& reason) {
  if (reason)
    throw std::invalid_argument(std::string(name) + " " + *reason);
}

}  // namespace

void BaseServiceProvider::init(std::string apiBaseUrl, std::string apiKey, std::string packageName,
                               std::string appVersion, const OAuth2Credentials& oAuth2Credentials,
                               std::shared_ptr<SystemObserver> platformSystemObserver,
                               std::shared_ptr<ForegroundObserver> platformForegroundObserver,
                               std::shared_ptr<DeviceInfoProvider> platformDeviceInfoProvider) {
  // 1-3: the back-end service. The builder refuses before anything here is set. The access token
  // is stored only while this start is wanted, and read only by the configuration it was stored
  // for.
  const std::string baseUrl = client::ZentavoServiceBuilder::normaliseBaseUrl(apiBaseUrl);
  std::shared_ptr<client::SettingsStore> settingsStore = settings();
  if (settingsStore != nullptr) {
    const auto* full = oAuth2Credentials.full();
    settingsStore = std::make_shared<BoundTokenSettingsStore>(
        std::make_shared<StoppableSettingsStore>(std::move(settingsStore), stopGate_),
        BoundTokenSettingsStore::configurationOf(baseUrl, full ? full->authTokenUrl() : "",
                                                 full ? full->clientId() : ""));
  }
  client::ZentavoServiceBuilder builder;
  builder.baseUrl(std::move(apiBaseUrl))
      .apiKey(std::move(apiKey))
      .appVersion(std::move(appVersion))
      .packageName(std::move(packageName))
      .logger(SdkLogger::instance())
      .settings(std::move(settingsStore))
      .oAuth2Credentials(oAuth2Credentials.toRemoteOauth2Credentials())
      .engine(httpEngine_)
      .cancellation(exchanges_);
  std::shared_ptr<client::ApiService> api = builder.build();
  // After the builder's own refusals, and still before anything here is set: URLs every call
  // would fail with. An empty token endpoint stays allowed: a back end that never asks for a
  // token needs none.
  requireUsableUrl("BaseUrl", client::unusableBaseUrlReason(baseUrl));
  if (const auto* full = oAuth2Credentials.full(); full && !full->authTokenUrl().empty())
    requireUsableUrl("AuthTokenUrl", client::unusableUrlReason(full->authTokenUrl()));
  api_.set(api);

  // 4-10: the database, the data sources and the repositories.
  auto database = std::make_shared<db::ZentavoDatabase>(sqlDriver());
  zentavoDatabase_.set(database);
  auto localDataSource = std::make_shared<DeviceLocalDataSourceImpl>(database);
  deviceLocalDataSource_.set(localDataSource);
  auto connection = std::make_shared<NetworkConnectionImpl>(networkConnectionDetector());
  networkConnection_.set(connection);
  auto remote = std::make_shared<RemoteDataSourceImpl>(api, connection);
  remoteDataSource_.set(remote);
  auto identifiers = std::make_shared<DefaultIdentifiersRepository>();
  identifiersRepository_.set(identifiers);
  auto checks = std::make_shared<DefaultChecksRepository>(remote);
  checksRepository_.set(checks);
  auto devices = std::make_shared<DefaultDeviceRepository>(remote, localDataSource, identifiers,
                                                           getOSVersion, stopGate_);
  deviceRepository_.set(devices);

  // 11: the platform objects.
  systemObserver_ = platformSystemObserver;
  foregroundObserver_.set(std::move(platformForegroundObserver));
  deviceInfoProvider_.set(std::move(platformDeviceInfoProvider));

  // 12-14: the use cases, all on the one dispatcher.
  registerHardwareUseCase_.set(std::make_shared<RegisterHardwareUseCase>(devices, dispatcher_));
  sendChecksForActionUseCase_.set(std::make_shared<SendChecksForActionUseCase>(
      checks, devices, identifiers, std::move(platformSystemObserver), dispatcher_));
  setUserIdUseCase_.set(std::make_shared<SetUserIdUseCase>(identifiers, dispatcher_));
}

void BaseServiceProvider::stop() {
  exchanges_->cancel();
  stopGate_->stop();
}

}  // namespace zentavo::core
