#pragma once

// ServiceHarness: a test back end on 127.0.0.1, a fake settings store, a recording logger and a
// builder filled to reach that back end.

#include <memory>
#include <string>

#include "zentavo/network-contract/backend/client/zentavo_service_builder.hpp"
#include "zentavo/network-contract/testing/fake_settings_store.hpp"
#include "zentavo/network-contract/testing/recording_logger.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::client::fakes {

inline constexpr const char* kApiKey = "key-1";
inline constexpr const char* kClientId = "client-1";
inline constexpr const char* kClientSecret = "s3cr3t 1/é";

struct ServiceHarness {
  // A back end that accepts kApiKey and, with `requireToken`, the client kClientId.
  static testbackend::BackendConfig backendConfig(bool requireToken) {
    testbackend::BackendConfig config;
    config.apiKey = kApiKey;
    if (requireToken) {
      config.clientId = kClientId;
      config.clientSecret = kClientSecret;
    }
    return config;
  }

  explicit ServiceHarness(bool requireToken = false) : backend(backendConfig(requireToken)) {}
  explicit ServiceHarness(testbackend::BackendConfig config) : backend(std::move(config)) {}

  ZentavoServiceBuilder builder() const {
    ZentavoServiceBuilder builder;
    builder.baseUrl(backend.baseUrl())
        .apiKey(kApiKey)
        .packageName("com.example.app")
        .appVersion("1.2.3")
        .logger(logger)
        .settings(store);
    return builder;
  }

  OAuth2Credentials::FullCredentials credentials() const {
    return {kClientId, kClientSecret, backend.tokenUrl()};
  }

  std::shared_ptr<ApiService> serviceWithCredentials() const {
    return builder().oAuth2Credentials(credentials()).build();
  }

  testbackend::TestBackend backend;
  std::shared_ptr<FakeSettingsStore> store = std::make_shared<FakeSettingsStore>();
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

}  // namespace zentavo::client::fakes
