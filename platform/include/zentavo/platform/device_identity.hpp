#pragma once

// DeviceIdentity: the running system's name and version text and the device's identifier for
// vendor, as the phone's device object gives them. Implementations are safe to call from any
// thread.

#include <optional>
#include <string>

namespace zentavo::platform {

class DeviceIdentity {
 public:
  virtual ~DeviceIdentity() = default;

  // The operating system's name ("Linux").
  virtual std::string systemName() const = 0;

  // The operating system's version as dot-separated numbers ("6.1.0"); it always starts with a
  // number, so it always reads as a version number.
  virtual std::string systemVersion() const = 0;

  // An identifier shared by the applications of one vendor on this device and different for
  // every other vendor: a UUID in its canonical form, 36 upper-case characters. Nothing when the
  // platform cannot give one.
  virtual std::optional<std::string> identifierForVendor() const = 0;
};

}  // namespace zentavo::platform
