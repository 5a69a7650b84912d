#include "zentavo/ZentavoSDK/dovra_sdk.hpp"

#include "core/dovra_sdk_facade.hpp"

namespace zentavo::sdk {

DovraSDK::DovraSDK() : facade_(&DovraSDKFacade::shared()) {}

DovraSDK& DovraSDK::sharedDovraSDK() {
  // Never destroyed, so that it serves until the process ends.
  static DovraSDK* const instance = new DovraSDK();
  return *instance;
}

InitializeStatus DovraSDK::initialize(const std::string& apiBaseUrl, const std::string& apiKey,
                                      const std::string& authTokenUrl, const std::string& clientId,
                                      const std::string& clientSecret,
                                      const std::optional<Params>& params) {
  InitializeArguments arguments{apiBaseUrl, apiKey, authTokenUrl, clientId, clientSecret};
  return facade_->initialize(arguments, params);
}

void DovraSDK::check(CheckCompletion checkCompletion) {
  facade_->check(std::move(checkCompletion));
}

void DovraSDK::setUserId(const std::string& userId) {
  facade_->setUserId(userId);
}

}  // namespace zentavo::sdk
