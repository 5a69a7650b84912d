/*
 * One instance of each fake is created with the platform and lives as long as it does. Every
 * accessor hands out that same shared object, so the fakeX() references a test uses reach exactly
 * what the code under test sees. Reachability and path monitors are the exception: each call makes
 * a new one and records its argument or its Record in call order under mutex_. Reachability
 * monitors share a single connection flag with the platform. Each path monitor instead copies the
 * path that is current when it is made.
 */
#pragma once

// FakePlatform: a platform made of fakes that the test controls. ScopedFakePlatform makes one the
// platform in force for the life of the object (make it before the code under test starts its
// threads, and let it go after they have stopped).

#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/testing/fake_application.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/fake_device_facts.hpp"
#include "zentavo/platform/testing/fake_device_identity.hpp"
#include "zentavo/platform/testing/fake_file_manager.hpp"
#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/platform/testing/fake_path_monitor.hpp"
#include "zentavo/platform/testing/fake_reachability.hpp"
#include "zentavo/platform/testing/fake_user_defaults.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zentavo::platform::testing {

class FakePlatform : public Platform {
 public:
  // The shared members are set at construction and never reassigned, so these accessors take no
  // lock.
  std::shared_ptr<Bundle> mainBundle() override { return bundle_; }
  std::shared_ptr<Application> application() override { return application_; }
  std::shared_ptr<FileManager> fileManager() override { return fileManager_; }
  std::shared_ptr<DeviceIdentity> deviceIdentity() override { return deviceIdentity_; }
  std::shared_ptr<Keychain> keychain() override { return keychain_; }
  std::unique_ptr<Reachability> makeReachability(bool debugOutput) override {
    std::lock_guard lock(mutex_);
    reachabilityDebugRequests_.push_back(debugOutput);
    // connected_ is passed as the shared pointer rather than its current value, which is how
    // setConnected reaches monitors made earlier.
    return std::make_unique<FakeReachability>(connected_);
  }
  std::unique_ptr<PathMonitor> makePathMonitor() override {
    std::lock_guard lock(mutex_);
    // path_ is copied under the lock, so a later setNetworkPath leaves this monitor unchanged. No
    // Record is passed in, so each monitor gets a fresh one.
    auto monitor = std::make_unique<FakePathMonitor>(path_);
    // Keeping the shared Record lets a test read it after the code under test has destroyed the
    // monitor.
    pathMonitors_.push_back(monitor->record());
    return monitor;
  }
  std::shared_ptr<UserDefaults> standardUserDefaults() override { return userDefaults_; }
  std::shared_ptr<Battery> battery() override { return battery_; }
  std::shared_ptr<ProcessInfo> processInfo() override { return processInfo_; }
  std::shared_ptr<Locale> currentLocale() override { return locale_; }
  std::shared_ptr<CaptureDevices> captureDevices() override { return captureDevices_; }
  std::shared_ptr<SystemInfo> systemInfo() override { return systemInfo_; }

  // These references stay valid for the life of this platform. The objects behind them are the
  // same ones the code under test holds through the accessors above.
  FakeBundle& fakeBundle() { return *bundle_; }
  FakeApplication& fakeApplication() { return *application_; }
  FakeFileManager& fakeFileManager() { return *fileManager_; }
  FakeDeviceIdentity& fakeDeviceIdentity() { return *deviceIdentity_; }
  FakeKeychain& fakeKeychain() { return *keychain_; }
  FakeUserDefaults& fakeUserDefaults() { return *userDefaults_; }
  FakeBattery& fakeBattery() { return *battery_; }
  FakeProcessInfo& fakeProcessInfo() { return *processInfo_; }
  FakeLocale& fakeLocale() { return *locale_; }
  FakeCaptureDevices& fakeCaptureDevices() { return *captureDevices_; }
  FakeSystemInfo& fakeSystemInfo() { return *systemInfo_; }

  // What every reachability monitor made here answers, now and later.
  void setConnected(bool connected) { connected_->store(connected); }
  // The path that path monitors made from now on report.
  void setNetworkPath(NetworkPath path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
  }
  // The debugOutput argument of every makeReachability call, in order.
  std::vector<bool> reachabilityDebugRequests() const {
    std::lock_guard lock(mutex_);
    return reachabilityDebugRequests_;
  }
  // The records of every path monitor made here, in order.
  std::vector<std::shared_ptr<FakePathMonitor::Record>> pathMonitors() const {
    std::lock_guard lock(mutex_);
    return pathMonitors_;
  }

 private:
  std::shared_ptr<FakeBundle> bundle_ = std::make_shared<FakeBundle>();
  std::shared_ptr<FakeApplication> application_ = std::make_shared<FakeApplication>();
  std::shared_ptr<FakeFileManager> fileManager_ = std::make_shared<FakeFileManager>();
  std::shared_ptr<FakeDeviceIdentity> deviceIdentity_ = std::make_shared<FakeDeviceIdentity>();
  std::shared_ptr<FakeKeychain> keychain_ = std::make_shared<FakeKeychain>();
  std::shared_ptr<FakeUserDefaults> userDefaults_ = std::make_shared<FakeUserDefaults>();
  std::shared_ptr<FakeBattery> battery_ = std::make_shared<FakeBattery>();
  std::shared_ptr<FakeProcessInfo> processInfo_ = std::make_shared<FakeProcessInfo>();
  std::shared_ptr<FakeLocale> locale_ = std::make_shared<FakeLocale>();
  std::shared_ptr<FakeCaptureDevices> captureDevices_ = std::make_shared<FakeCaptureDevices>();
  std::shared_ptr<FakeSystemInfo> systemInfo_ = std::make_shared<FakeSystemInfo>();
  // Held through a shared pointer so every FakeReachability made here reads this one flag; it
  // starts as connected.
  std::shared_ptr<std::atomic<bool>> connected_ = std::make_shared<std::atomic<bool>>(true);

  mutable std::mutex mutex_;
  // Guarded by mutex_. The default path: connected over wired Ethernet.
  NetworkPath path_ =
      NetworkPath::fromInterfaces({{"lo", InterfaceType::loopback, true, true},
                                   {"eth0", InterfaceType::wiredEthernet, true, true}});
  std::vector<bool> reachabilityDebugRequests_;
  std::vector<std::shared_ptr<FakePathMonitor::Record>> pathMonitors_;
};

class ScopedFakePlatform {
 public:
  // Registers the address of the member platform_, so this object must not move. Deleting the copy
  // operations also leaves it without implicit move operations.
  ScopedFakePlatform() { setCurrentPlatformForTesting(&platform_); }
  // The destructor body runs before platform_ is destroyed, so the current platform is cleared
  // while the fakes still exist.
  ~ScopedFakePlatform() { setCurrentPlatformForTesting(nullptr); }
  ScopedFakePlatform(const ScopedFakePlatform&) = delete;
  ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;

  FakePlatform& platform() { return platform_; }
  // Lets a test write scoped->setConnected(false) without going through platform().
  FakePlatform* operator->() { return &platform_; }

 private:
  FakePlatform platform_;
};

}  // namespace zentavo::platform::testing
