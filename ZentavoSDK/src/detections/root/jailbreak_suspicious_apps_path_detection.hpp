#pragma once
// JailbreakSuspiciousAppsPathDetection: looks for the application bundles of jailbreak tools.
// Owned by the manager's operation list; detect() runs on worker threads, possibly on two at once,
// and touches only the constant list and the file manager.

#include <array>
#include <memory>
#include <string_view>

#include "zentavo/platform/file_manager.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/detections/root/jailbreak_suspicious_apps_path_operation.hpp"

namespace zentavo::sdk {

class JailbreakSuspiciousAppsPathDetection final
    : public core::JailbreakSuspiciousAppsPathOperation {
 public:
  // Tested in this order; the first that exists ends the test.
  static constexpr std::array<std::string_view, 12> SUSPICIOUS_APPS_PATHS = {
      "/Applications/Cydia.app",         "/Applications/blackra1n.app",
      "/Applications/FakeCarrier.app",   "/Applications/Icy.app",
      "/Applications/IntelliScreen.app", "/Applications/MxTube.app",
      "/Applications/RockApp.app",       "/Applications/SBSettings.app",
      "/Applications/WinterBoard.app",   "/Applications/Sileo.app",
      "/Applications/Zebra.app",         "/Applications/Installer.app",
  };

  explicit JailbreakSuspiciousAppsPathDetection(
      core::Configurations configurations,
      std::shared_ptr<const platform::FileManager> fileManager =
          platform::currentPlatform().fileManager());

  // Status false when something exists at one of the paths.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  const std::shared_ptr<const platform::FileManager> fileManager_;
};

}  // namespace zentavo::sdk
