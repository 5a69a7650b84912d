#include "zentavo/network-contract/backend/client/default_api_service.hpp"

#include <stdexcept>
#include <string_view>

#include "backend/client/exception_text.hpp"
#include "backend/client/token_info.hpp"
#include "form_encoding.hpp"
#include "view/quarv/register_device_request.hpp"
#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/network-contract/backend/client/http/http_message.hpp"
#include "zentavo/network-contract/backend/json/lenient_json.hpp"
#include "zentavo/network-contract/view/quarv/check_request.hpp"
#include "zentavo/network-contract/view/quarv/headers.hpp"

namespace zentavo::client {
namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kFormType = "application/x-www-form-urlencoded; charset=UTF-8";

UnknownFailure unknownFailureFromCurrentException() {
  std::exception_ptr caught = std::current_exception();
  return UnknownFailure(exceptionMessage(caught), caught);
}

// The answer mapping shared by the two calls and the token request: 200-299 decodes `Answer`;
// any other status is an ApiFailure with the error body when "Content-Length" is 1 or more, and
// with an ErrorResponse made here otherwise. Decoding errors are thrown.
template <class Answer>
Result<Answer, Failure> mapAnswer(const HttpResponse& response) {
  if (response.status >= 200 && response.status <= 299)
    return decodeJson<Answer>(response.body);
  if (response.contentLength && *response.contentLength >= 1)
    return Unexpected(Failure(ApiFailure(decodeJson<ErrorResponse>(response.body))));
  return Unexpected(
      Failure(ApiFailure(ErrorResponse("error-" + std::to_string(response.status), ""))));
}

// The inner guard: whatever reading the answer raises becomes an UnknownFailure.
template <class Answer>
Result<Answer, Failure> readAnswer(const HttpResponse& response) {
  try {
    return mapAnswer<Answer>(response);
  } catch (...) {
    return Unexpected(Failure(unknownFailureFromCurrentException()));
  }
}

std::shared_ptr<HttpEngine> engineOrDefault(const std::shared_ptr<HttpEngine>& engine) {
  return engine ? engine : std::make_shared<CurlHttpEngine>();
}

const DefaultApiService::Fields& checked(const DefaultApiService::Fields& fields) {
  if (!fields.settings)
    throw std::invalid_argument("Settings must be provided");
  return fields;
}

}  // namespace

DefaultApiService::DefaultApiService(Fields fields, std::shared_ptr<HttpEngine> engine)
    : fields_(checked(fields)),
      tokenClientConfig_([this](HttpClientConfig& config) {
        installLogging(config);
        config.cancellation = fields_.cancellation;
      }),
      apiClientConfig_([this](HttpClientConfig& config) {
        installAuthPluginIfRequired(config);
        installLogging(config);
        config.cancellation = fields_.cancellation;
      }),
      tokenClient_(engineOrDefault(engine), tokenClientConfig_),
      apiClient_(engineOrDefault(engine), apiClientConfig_) {}

void DefaultApiService::installLogging(HttpClientConfig& config) const {
  if (fields_.loggingEnabled)
    config.logger = fields_.logger;
}

void DefaultApiService::installAuthPluginIfRequired(HttpClientConfig& config) {
  if (fields_.oAuth2Credentials.isEmpty())
    return;
  config.bearerAuth = std::make_shared<BearerAuth>(
      [this] { return loadStoredToken(); }, [this] { return fetchClientCredentialsToken(); });
}

template <class MakeMessage>
void DefaultApiService::log(const MakeMessage& makeMessage) const {
  if (fields_.logger)
    fields_.logger->logIfLoggable(makeMessage);
}

std::string DefaultApiService::callUrl(const std::string& endpoint) const {
  return fields_.baseUrl + "/device/" + percentEncodePathSegment(fields_.packageName) + "/" +
         percentEncodePathSegment(fields_.appVersion) + "/" + endpoint;
}

template <class Answer, class MakeBody>
Result<Answer, Failure> DefaultApiService::call(const std::string& endpoint,
                                                const MakeBody& makeBody,
                                                const Metadata& metadata) {
  // The outer guard: building and sending the request, the bearer steps and the transport.
  try {
    HttpRequest request;
    request.method = "POST";
    request.url = callUrl(endpoint);
    request.headers.emplace_back("Content-Type", kJsonType);
    for (const auto& header : metadata)
      request.headers.push_back(header);
    request.headers.emplace_back(std::string(headerName(Headers::API_KEY)), fields_.apiKey);
    request.body = makeBody();
    HttpResponse response = apiClient_.send(std::move(request));
    return readAnswer<Answer>(response);
  } catch (const std::exception& e) {
    return Unexpected(Failure(UnknownFailure(std::string(e.what()), std::current_exception())));
  }
}

Result<DeviceResponse, Failure> DefaultApiService::registerDevice(const RegistrationParams& params,
                                                                  const Metadata& metadata) {
  return call<DeviceResponse>(
      "register",
      [&] {
        std::vector<KeyValue> deviceParams;
        deviceParams.reserve(params.size());
        for (const auto& [key, value] : params)
          deviceParams.emplace_back(key, value);
        return writeJson(RegisterDeviceRequest(std::move(deviceParams)).toJson());
      },
      metadata);
}

Result<CheckResponse, Failure> DefaultApiService::check(const std::vector<CheckResult>& checks,
                                                        const Metadata& metadata) {
  return call<CheckResponse>(
      "check", [&] { return writeJson(CheckRequest(checks).toJson()); }, metadata);
}

std::optional<BearerTokens> DefaultApiService::loadStoredToken() {
  std::optional<std::string> stored = fields_.settings->getString(kAccessTokenKey);
  if (!stored)
    return std::nullopt;
  if (!isSendableHeaderValue(*stored)) {
    // A token goes out as a header value; one that cannot is no token. Removed, so that the refusal
    // that follows fetches a new one and no later start reads it.
    fields_.settings->remove(kAccessTokenKey);
    log([] {
      return "The stored access token cannot be used (a control character, or over " +
             std::to_string(kMaxHeaderValueBytes) + " bytes): removed";
    });
    return std::nullopt;
  }
  return BearerTokens{*stored, *stored};
}

std::optional<BearerTokens> DefaultApiService::fetchClientCredentialsToken() {
  // Not guarded: a failing removal reaches the refused call.
  fields_.settings->remove(kAccessTokenKey);
  // From here on an exception (the token request cannot be built or sent, no answer, a time-out,
  // the store refuses the new token) ends the refresh with no token, after a "Could not retrieve
  // token" line; the refused call's 401 then stands.
  try {
    const auto* credentials = fields_.oAuth2Credentials.full();
    if (credentials == nullptr)
      throw std::logic_error("no client credentials to request a token with");
    HttpRequest request;
    request.method = "POST";
    request.url = credentials->authServerUrl;
    request.headers.emplace_back("Content-Type", kFormType);
    request.body = formUrlEncode({{"grant_type", "client_credentials"},
                                  {"client_id", credentials->clientId},
                                  {"client_secret", credentials->clientSecret}});
    Result<TokenInfo, Failure> outcome =
        readAnswer<TokenInfo>(tokenClient_.send(std::move(request)));
    if (!outcome.has_value()) {
      log([&] {
        return "While trying the retrieve token, got failure: " + outcome.error().toString();
      });
      return std::nullopt;
    }
    const std::string& token = outcome->accessToken();
    if (!isSendableHeaderValue(token)) {
      log([] {
        const UnknownFailure unusable(
            "The access token received cannot be used (a control character, or over " +
                std::to_string(kMaxHeaderValueBytes) + " bytes)",
            nullptr);
        return "While trying the retrieve token, got failure: " + unusable.toString();
      });
      return std::nullopt;
    }
    fields_.settings->putString(kAccessTokenKey, token);
    return BearerTokens{token, token};
  } catch (const HttpTransferAbandoned&) {
    throw;  // the caller is gone: nothing to log, and no refusal to let stand
  } catch (const std::exception&) {
    const std::exception_ptr failure = std::current_exception();
    log([&] { return "Could not retrieve token: " + exceptionText(failure); });
    return std::nullopt;
  }
}

}  // namespace zentavo::client
