#pragma once

// ZentavoServiceBuilder: the one way to make the back-end client. A short-lived value: fill its
// settings, call build(), keep the result. Not for use from several threads at once.

#include <memory>
#include <string>
#include <string_view>

#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/backend/client/http/cancellation.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/logger.hpp"
#include "zentavo/network-contract/backend/client/oauth2_credentials.hpp"
#include "zentavo/network-contract/backend/client/settings_store.hpp"

namespace zentavo::client {

class ZentavoServiceBuilder {
 public:
  // Every setting at its default: empty texts, DefaultLogger, no settings store, Empty
  // credentials, no engine (each client gets the default libcurl transport), logging on, no
  // cancellation.
  ZentavoServiceBuilder();

  ZentavoServiceBuilder& baseUrl(std::string value);
  ZentavoServiceBuilder& apiKey(std::string value);
  ZentavoServiceBuilder& packageName(std::string value);
  ZentavoServiceBuilder& appVersion(std::string value);
  ZentavoServiceBuilder& logger(std::shared_ptr<Logger> value);
  ZentavoServiceBuilder& settings(std::shared_ptr<SettingsStore> value);
  ZentavoServiceBuilder& oAuth2Credentials(OAuth2Credentials value);
  // The transport of both HTTP clients; null for the default one.
  ZentavoServiceBuilder& engine(std::shared_ptr<HttpEngine> value);
  ZentavoServiceBuilder& loggingEnabled(bool value);
  // Ends the service's exchanges once cancelled (cancellation.hpp); null for none.
  ZentavoServiceBuilder& cancellation(std::shared_ptr<Cancellation> value);

  // Makes a new ZentavoService around a new DefaultApiService. Throws std::invalid_argument,
  // constructing nothing, with "BaseUrl must be provided", "APIKey must be provided" or
  // "Settings must be provided" (tested in this order). The builder is not changed.
  std::shared_ptr<ApiService> build() const;

  // The base URL without its trailing "/" characters (all of them; nothing else is changed).
  static std::string normaliseBaseUrl(std::string_view url);

 private:
  std::string baseUrl_;
  std::string apiKey_;
  std::string packageName_;
  std::string appVersion_;
  std::shared_ptr<Logger> logger_;
  std::shared_ptr<SettingsStore> settings_;
  OAuth2Credentials oAuth2Credentials_;
  std::shared_ptr<HttpEngine> engine_;
  bool loggingEnabled_ = true;
  std::shared_ptr<Cancellation> cancellation_;
};

}  // namespace zentavo::client
