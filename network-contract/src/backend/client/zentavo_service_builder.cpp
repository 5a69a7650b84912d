/*
 * Collects the settings for a DefaultApiService through chained setters. Each setter stores its
 * value and returns the builder, so setters can be called in any order and repeated, and the last
 * value wins. build() checks the required values, trims trailing slashes from the base URL, and
 * wraps a new DefaultApiService in a ZentavoService. The logger starts as
 * DefaultLogger::instance(). build() copies the stored fields, so one builder can build several
 * services.
 */
#include "zentavo/network-contract/backend/client/zentavo_service_builder.hpp"

#include <stdexcept>

#include "backend/client/default_logger.hpp"
#include "backend/client/zentavo_service.hpp"
#include "zentavo/network-contract/backend/client/default_api_service.hpp"

namespace zentavo::client {

ZentavoServiceBuilder::ZentavoServiceBuilder() : logger_(DefaultLogger::instance()) {}

ZentavoServiceBuilder& ZentavoServiceBuilder::baseUrl(std::string value) {
  baseUrl_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::apiKey(std::string value) {
  apiKey_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::packageName(std::string value) {
  packageName_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::appVersion(std::string value) {
  appVersion_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::logger(std::shared_ptr<Logger> value) {
  logger_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::settings(std::shared_ptr<SettingsStore> value) {
  settings_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::oAuth2Credentials(OAuth2Credentials value) {
  oAuth2Credentials_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::engine(std::shared_ptr<HttpEngine> value) {
  engine_ = std::move(value);
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::loggingEnabled(bool value) {
  loggingEnabled_ = value;
  return *this;
}

ZentavoServiceBuilder& ZentavoServiceBuilder::cancellation(std::shared_ptr<Cancellation> value) {
  cancellation_ = std::move(value);
  return *this;
}

std::string ZentavoServiceBuilder::normaliseBaseUrl(std::string_view url) {
  size_t last = url.find_last_not_of('/');
  return last == std::string_view::npos ? std::string() : std::string(url.substr(0, last + 1));
}

std::shared_ptr<ApiService> ZentavoServiceBuilder::build() const {
  if (baseUrl_.empty())
    throw std::invalid_argument("BaseUrl must be provided");
  if (apiKey_.empty())
    throw std::invalid_argument("APIKey must be provided");
  std::string baseUrl = normaliseBaseUrl(baseUrl_);
  // Settings is the only shared pointer that is required. The engine, cancellation and OAuth2
  // credentials pass on as they are, set or not.
  if (!settings_)
    throw std::invalid_argument("Settings must be provided");

  // This is aggregate initialisation, so the order of the values must follow the member order of
  // DefaultApiService::Fields.
  DefaultApiService::Fields fields{std::move(baseUrl), apiKey_,         packageName_,
                                   appVersion_,        logger_,         settings_,
                                   oAuth2Credentials_, loggingEnabled_, cancellation_};
  auto service = std::make_shared<DefaultApiService>(std::move(fields), engine_);
  // The caller gets the wrapper, which forwards both calls to this DefaultApiService.
  return std::make_shared<ZentavoService>(std::move(service));
}

}  // namespace zentavo::client
