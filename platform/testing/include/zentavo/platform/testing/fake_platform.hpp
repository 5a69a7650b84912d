#pragma once

// FakePlatform: a platform made of fakes that the test controls. ScopedFakePlatform makes one the
// platform in force for the life of the object (make it before the code under test starts its
// threads, and let it go after they have stopped).

#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/fake_device_identity.hpp"
#include "zentavo/platform/testing/fake_file_manager.hpp"
#include "zentavo/platform/testing/fake_keychain.hpp"

#include <memory>

namespace zentavo::platform::testing {

class FakePlatform : public Platform {
 public:
  std::shared_ptr<Bundle> mainBundle() override { return bundle_; }
  std::shared_ptr<FileManager> fileManager() override { return fileManager_; }
  std::shared_ptr<DeviceIdentity> deviceIdentity() override { return deviceIdentity_; }
  std::shared_ptr<Keychain> keychain() override { return keychain_; }

  FakeBundle& fakeBundle() { return *bundle_; }
  FakeFileManager& fakeFileManager() { return *fileManager_; }
  FakeDeviceIdentity& fakeDeviceIdentity() { return *deviceIdentity_; }
  FakeKeychain& fakeKeychain() { return *keychain_; }

 private:
  std::shared_ptr<FakeBundle> bundle_ = std::make_shared<FakeBundle>();
  std::shared_ptr<FakeFileManager> fileManager_ = std::make_shared<FakeFileManager>();
  std::shared_ptr<FakeDeviceIdentity> deviceIdentity_ = std::make_shared<FakeDeviceIdentity>();
  std::shared_ptr<FakeKeychain> keychain_ = std::make_shared<FakeKeychain>();
};

class ScopedFakePlatform {
 public:
  ScopedFakePlatform() { setCurrentPlatformForTesting(&platform_); }
  ~ScopedFakePlatform() { setCurrentPlatformForTesting(nullptr); }
  ScopedFakePlatform(const ScopedFakePlatform&) = delete;
  ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;

  FakePlatform& platform() { return platform_; }
  FakePlatform* operator->() { return &platform_; }

 private:
  FakePlatform platform_;
};

}  // namespace zentavo::platform::testing
