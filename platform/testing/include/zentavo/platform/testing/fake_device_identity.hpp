#pragma once

// FakeDeviceIdentity: system name, version and identifier for vendor as the test sets them. Safe
// to read from any thread while the test changes them.

#include "zentavo/platform/device_identity.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zentavo::platform::testing {

class FakeDeviceIdentity final : public DeviceIdentity {
 public:
  std::string systemName() const override {
    std::lock_guard lock(mutex_);
    return systemName_;
  }
  std::string systemVersion() const override {
    std::lock_guard lock(mutex_);
    return systemVersion_;
  }
  std::optional<std::string> identifierForVendor() const override {
    std::lock_guard lock(mutex_);
    return identifierForVendor_;
  }

  void setSystemName(std::string name) {
    std::lock_guard lock(mutex_);
    systemName_ = std::move(name);
  }
  void setSystemVersion(std::string version) {
    std::lock_guard lock(mutex_);
    systemVersion_ = std::move(version);
  }
  void setIdentifierForVendor(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    identifierForVendor_ = std::move(identifier);
  }

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::string systemName_ = "Linux";
  std::string systemVersion_ = "6.1.0";
  std::optional<std::string> identifierForVendor_ = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
};

}  // namespace zentavo::platform::testing
