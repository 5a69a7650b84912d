#pragma once

// The Linux device identity: the kernel release for the system version and a vendor identifier
// derived from the machine identifier.

#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/device_identity.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {

// The leading "major.minor.patch" of a kernel release, with as many of the three numbers as it
// starts with ("6.1.0-18-amd64" gives "6.1.0", "5.10-rc1" gives "5.10"); "0" when it does not
// start with a number.
std::string systemVersionFromKernelRelease(std::string_view release);

// The vendor part of a bundle identifier: everything before its last "." ("com.acme.shop" gives
// "com.acme"); an identifier without a "." is its own vendor.
std::string vendorOf(std::string_view bundleIdentifier);

// The identifier for vendor made from the content of a machine-id file and a vendor: a keyed
// hash (HMAC-SHA-256, keyed by the machine identifier) of the vendor, shaped as a version 4 UUID,
// so the machine identifier itself cannot be recovered from it. Nothing when the content is not
// a machine identifier (32 hexadecimal digits).
std::optional<std::string> identifierForVendor(std::string_view machineIdContent,
                                               std::string_view vendor);

class LinuxDeviceIdentity final : public DeviceIdentity {
 public:
  LinuxDeviceIdentity(std::shared_ptr<const Bundle> bundle,
                      std::filesystem::path machineIdFile = "/etc/machine-id",
                      std::function<std::string()> kernelRelease = {});

  std::string systemName() const override { return "Linux"; }
  std::string systemVersion() const override;
  std::optional<std::string> identifierForVendor() const override;

 private:
  std::shared_ptr<const Bundle> bundle_;
  std::filesystem::path machineIdFile_;
  std::function<std::string()> kernelRelease_;
};

}  // namespace zentavo::platform::detail
