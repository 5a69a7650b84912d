#pragma once

// DefaultApiService: the HTTP implementation of ApiService. It owns two HTTP clients:
// `apiClient` for the two calls (with bearer authentication when the credentials are full) and
// `tokenClient` for the token request only. Made once by ZentavoServiceBuilder; its fields never
// change. The calls may run concurrently from any threads; the token work they need runs on the
// thread of the request that needs it.

#include <memory>
#include <optional>
#include <string>

#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/backend/client/http/bearer_auth.hpp"
#include "zentavo/network-contract/backend/client/http/http_client.hpp"
#include "zentavo/network-contract/backend/client/http/http_engine.hpp"
#include "zentavo/network-contract/backend/client/logger.hpp"
#include "zentavo/network-contract/backend/client/oauth2_credentials.hpp"
#include "zentavo/network-contract/backend/client/settings_store.hpp"

namespace zentavo::client {

class DefaultApiService final : public ApiService {
 public:
  // The key under which the access token is kept in the settings store.
  static constexpr const char* kAccessTokenKey = "accessToken";

  struct Fields {
    std::string baseUrl;  // without trailing "/"
    std::string apiKey;
    std::string packageName;
    std::string appVersion;
    std::shared_ptr<Logger> logger;
    std::shared_ptr<SettingsStore> settings;
    OAuth2Credentials oAuth2Credentials;
    bool loggingEnabled = true;
    // Carried by both clients; none when null.
    std::shared_ptr<Cancellation> cancellation;
  };

  // Stores the fields, makes the token-client and then the API-client configuration, then
  // `tokenClient` and `apiClient`, both on `engine`, or each on a new libcurl transport when
  // `engine` is null. Throws std::invalid_argument when `settings` is null.
  // Both clients carry `fields.cancellation`: once it is cancelled the service sends nothing more,
  // and a call ends with UnknownFailure (HttpTransferAbandoned).
  DefaultApiService(Fields fields, std::shared_ptr<HttpEngine> engine);
  DefaultApiService(const DefaultApiService&) = delete;
  DefaultApiService& operator=(const DefaultApiService&) = delete;

  Result<DeviceResponse, Failure> registerDevice(const RegistrationParams& params,
                                                 const Metadata& metadata) override;
  Result<CheckResponse, Failure> check(const std::vector<CheckResult>& checks,
                                       const Metadata& metadata) override;

  // The bearer token source: the stored token (an empty text counts), or nothing. A failing
  // store read is thrown to the call that needs the token.
  std::optional<BearerTokens> loadStoredToken();
  // The bearer refresh: removes the stored token, posts the client-credentials form to the token
  // endpoint and stores the new token. A failure of the removal is thrown, and so is the token
  // request's abandonment (the cancellation came); every other later failure is logged and
  // yields nothing.
  std::optional<BearerTokens> fetchClientCredentialsToken();

  const Fields& fields() const { return fields_; }
  const HttpClient& tokenClient() const { return tokenClient_; }
  const HttpClient& apiClient() const { return apiClient_; }

 private:
  // The templates are defined and used in the source file only.
  template <class Answer, class MakeBody>
  Result<Answer, Failure> call(const std::string& endpoint, const MakeBody& makeBody,
                               const Metadata& metadata);
  std::string callUrl(const std::string& endpoint) const;
  void installLogging(HttpClientConfig& config) const;
  void installAuthPluginIfRequired(HttpClientConfig& config);
  // Hands the message that `makeMessage` builds to the logger, built only when it is printed.
  template <class MakeMessage>
  void log(const MakeMessage& makeMessage) const;

  const Fields fields_;
  const HttpClient::ConfigBlock tokenClientConfig_;
  const HttpClient::ConfigBlock apiClientConfig_;
  const HttpClient tokenClient_;
  const HttpClient apiClient_;
};

}  // namespace zentavo::client
