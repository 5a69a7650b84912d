#pragma once

// CoreStartSetting: what one start of the core needs around it in a test: a data folder of its
// own (named by ZENTAVO_DATA_DIR and by the fake file manager), fake platform objects with system
// version 17.5.1, and a back end that knows the start's credentials. Make it and let it go on the
// test's thread; it puts the environment and the platform back when it goes.

#include <string>
#include <utility>
#include <vector>

#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::core::testing {

struct CoreStartSetting {
  // The credentials of the start.
  static constexpr const char* kApiKey = "key-1";
  static constexpr const char* kClientId = "client-1";
  static constexpr const char* kClientSecret = "secret-1";

  CoreStartSetting() {
    environment.set("ZENTAVO_DATA_DIR", dataFolder.path().string());
    platform->fakeFileManager().setApplicationSupportDirectory(dataFolder.path());
    platform->fakeDeviceIdentity().setSystemVersion("17.5.1");
  }

  // A back end that accepts the start's credentials and asks for `checks` at registration.
  static testbackend::BackendConfig backendConfig(std::vector<std::string> checks) {
    testbackend::BackendConfig config;
    config.apiKey = kApiKey;
    config.clientId = kClientId;
    config.clientSecret = kClientSecret;
    config.checks = std::move(checks);
    return config;
  }

  platform::testing::TemporaryDirectory dataFolder;
  platform::testing::ScopedEnvironment environment;
  platform::testing::ScopedFakePlatform platform;
};

}  // namespace zentavo::core::testing
