#include "zentavo/ZentavoSDK/dovra_sdk.hpp"

#include "core/dovra_sdk_facade.hpp"

#include <openssl/crypto.h>

namespace zentavo::sdk {

DovraSDK::DovraSDK() : facade_(&DovraSDKFacade::shared()) {}

DovraSDK& DovraSDK::sharedDovraSDK() {
  // Never destroyed, so that it serves until the process ends.
  static DovraSDK* const instance = [] {
    // OpenSSL (the identifier for vendor's and the device seed's digests, the seed's random bytes,
    // libcurl's TLS) registers a clean-up that runs at exit unless its first initialisation asks
    // it not to; a call after that clean-up, from a thread that outlives main() or from a static
    // destructor, would crash. Every call of the SDK that can reach OpenSSL comes through here
    // first, so this is the SDK's first use of it.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return new DovraSDK();
  }();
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
