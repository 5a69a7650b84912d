#pragma once
// JailbreakSuspiciousSystemPathsDetection: looks for files and folders that jailbreak tools
// install. Owned by the manager's operation list; detect() runs on worker threads, possibly on two
// at once, and touches only the constant list and the file manager.

#include <array>
#include <memory>
#include <string_view>

#include "zentavo/platform/file_manager.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/detections/root/jailbreak_suspicious_system_paths_operation.hpp"

namespace zentavo::sdk {

class JailbreakSuspiciousSystemPathsDetection final
    : public core::JailbreakSuspiciousSystemPathsOperation {
 public:
  // Tested in this order; the first that exists ends the test.
  static constexpr std::array<std::string_view, 16> SUSPICIOUS_SYSTEM_PATHS = {
      "/Library/MobileSubstrate/DynamicLibraries/LiveClock.plist",
      "/Library/MobileSubstrate/DynamicLibraries/Veency.plist",
      "/private/var/lib/apt",
      "/private/var/lib/apt/",
      "/private/var/lib/cydia",
      "/private/var/mobile/Library/SBSettings/Themes",
      "/private/var/stash",
      "/private/var/tmp/cydia.log",
      "/System/Library/LaunchDaemons/com.ikey.bbot.plist",
      "/System/Library/LaunchDaemons/com.saurik.Cydia.Startup.plist",
      "/usr/bin/sshd",
      "/usr/libexec/sftp-server",
      "/usr/sbin/sshd",
      "/etc/apt",
      "/bin/bash",
      "/Library/MobileSubstrate/MobileSubstrate.dylib",
  };

  explicit JailbreakSuspiciousSystemPathsDetection(
      core::Configurations configurations,
      std::shared_ptr<const platform::FileManager> fileManager =
          platform::currentPlatform().fileManager());

  // Status false when something exists at one of the paths.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  const std::shared_ptr<const platform::FileManager> fileManager_;
};

}  // namespace zentavo::sdk
