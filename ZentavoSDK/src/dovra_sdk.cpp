#include "zentavo/ZentavoSDK/dovra_sdk.hpp"

#include "core/dovra_sdk_facade.hpp"
#include "zentavo/shared/common/logging/log.hpp"

#include <openssl/crypto.h>

#include <exception>
#include <string>
#include <utility>

namespace zentavo::sdk {

namespace {

// The facade behind the instance, made at its first use. Raises when it cannot be made (out of
// memory); the next call tries again.
DovraSDKFacade& facade() {
  return DovraSDKFacade::shared();
}

}  // namespace

DovraSDK::DovraSDK() = default;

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
  // Nothing that the process cannot give (a thread, memory) reaches the host as an exception.
  try {
    InitializeArguments arguments{apiBaseUrl, apiKey, authTokenUrl, clientId, clientSecret};
    return facade().initialize(arguments, params);
  } catch (const std::exception& e) {
    core::Log::error(std::string("SDK not started: ") + e.what());
    return InitializeStatus{false, e.what()};
  } catch (...) {
    return InitializeStatus{false, "Unknown failure while starting the SDK"};
  }
}

void DovraSDK::check(CheckCompletion checkCompletion) {
  if (!checkCompletion)
    return;
  DovraSDKFacade* target = nullptr;
  try {
    target = &facade();
  } catch (const std::exception& e) {
    core::Log::error(std::string("Check answered notInitialized: ") + e.what());
  }
  if (target == nullptr) {
    checkCompletion(Unexpected(SDKError::notInitialized));
    return;
  }
  try {
    target->check(std::move(checkCompletion));
  } catch (const std::exception& e) {
    core::Log::error(std::string("Check request dropped: ") + e.what());
  }
}

void DovraSDK::setUserId(const std::string& userId) {
  try {
    facade().setUserId(userId);
  } catch (const std::exception& e) {
    core::Log::error(std::string("User id not set: ") + e.what());
  }
}

}  // namespace zentavo::sdk
