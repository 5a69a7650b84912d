#pragma once
// DeviceSeedManager: the persistent device seed, a random UUID text kept as a keychain item
// (service "com.tandrel.ZentavoSDK", account "device-seed"). The construction deletes the items
// of the older service "dev.tandrel.zentavo.sdk.iOSApp", then reads the seed item or makes and
// adds a new one; afterwards deviceSeed() holds the seed, or the empty text when none could be
// read or added. Made on the thread that initialises the SDK; the keychain calls are synchronous
// on that thread. An immutable value once built.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zentavo/platform/keychain.hpp"

namespace zentavo::sdk {

class DeviceSeedManager {
 public:
  // The keychain service whose items are deleted at every construction.
  static constexpr std::string_view OLDER_SERVICE = "dev.tandrel.zentavo.sdk.iOSApp";

  // Over the keychain of the platform in force.
  DeviceSeedManager();
  explicit DeviceSeedManager(std::shared_ptr<platform::Keychain> keychain);

  const std::string& deviceSeed() const { return deviceSeed_; }
  // "com.tandrel.ZentavoSDK": the keychain service of the seed item.
  const std::string& sdkIdentifier() const { return sdkIdentifier_; }
  // "device-seed": the keychain account of the seed item.
  const std::string& keyIdentifier() const { return keyIdentifier_; }

 private:
  std::string deviceSeed_;
  std::string sdkIdentifier_;
  std::string keyIdentifier_;
};

// A new random UUID (version 4, RFC 4122 variant) in its canonical form: 36 characters,
// upper-case hexadecimal digits and four hyphens. Nothing when the system's random source fails.
std::optional<std::string> randomUuidString();

}  // namespace zentavo::sdk
