/*
 * Builds the Linux platform, one object that creates each system service once and returns the same
 * shared instance at every call. Reachability and path monitors are the exception: a new one is
 * made per call. Keychain and user defaults get their file locations as functions that ask the
 * file manager for its application support folder, giving nothing when it has none. Both kinds of
 * monitor inspect interfaces through one process-wide cache of interface kinds.
 */
#include "application_linux.hpp"
#include "battery_linux.hpp"
#include "capture_devices_linux.hpp"
#include "device_identity_linux.hpp"
#include "file_manager_linux.hpp"
#include "file_util.hpp"
#include "keychain_linux.hpp"
#include "locale_linux.hpp"
#include "network_interfaces_linux.hpp"
#include "path_monitor_linux.hpp"
#include "process_info_linux.hpp"
#include "reachability_linux.hpp"
#include "system_info_linux.hpp"
#include "user_defaults_linux.hpp"
#include "zentavo/platform/platform.hpp"

namespace zentavo::platform {
namespace {

class LinuxPlatform final : public Platform {
 public:
  // Members are initialized in declaration order, which this relies on: bundle_ must exist before
  // the objects built from it, and fileManager_ before the keychain and defaults lambdas copy it.
  LinuxPlatform()
      : bundle_(platform::mainBundle()),
        application_(std::make_shared<detail::LinuxApplication>(bundle_, detail::environmentValue)),
        fileManager_(std::make_shared<detail::LinuxFileManager>(bundle_)),
        deviceIdentity_(std::make_shared<detail::LinuxDeviceIdentity>(bundle_)),
        keychain_(std::make_shared<detail::FileKeychain>(
            [files = fileManager_]() -> std::optional<std::filesystem::path> {
              auto folder = files->applicationSupportDirectory();
              if (!folder) {
                return std::nullopt;
              }
              return *folder / "keychain";
            })),
        userDefaults_(std::make_shared<detail::FileUserDefaults>(
            [files = fileManager_]() -> std::optional<std::filesystem::path> {
              auto folder = files->applicationSupportDirectory();
              if (!folder) {
                return std::nullopt;
              }
              return *folder / "defaults.json";
            })),
        battery_(std::make_shared<detail::LinuxBattery>()),
        processInfo_(std::make_shared<detail::LinuxProcessInfo>()),
        locale_(std::make_shared<detail::LinuxLocale>()),
        captureDevices_(std::make_shared<detail::LinuxCaptureDevices>()),
        systemInfo_(std::make_shared<detail::LinuxSystemInfo>()) {}

  std::shared_ptr<Bundle> mainBundle() override { return bundle_; }
  std::shared_ptr<Application> application() override { return application_; }
  std::shared_ptr<FileManager> fileManager() override { return fileManager_; }
  std::shared_ptr<DeviceIdentity> deviceIdentity() override { return deviceIdentity_; }
  std::shared_ptr<Keychain> keychain() override { return keychain_; }
  std::unique_ptr<Reachability> makeReachability(bool debugOutput) override {
    // Reachability uses the checked inspection, so it also receives the failure text; debug lines
    // go to standard error only when asked for.
    return std::make_unique<detail::LinuxReachability>(
        detail::CheckedInterfaceInspector(inspectChecked),
        debugOutput ? detail::DebugSink(detail::writeDebugLineToStandardError)
                    : detail::DebugSink());
  }
  std::unique_ptr<PathMonitor> makePathMonitor() override {
    // Path monitors get the plain inspection, which gives an empty list on failure without a
    // reason.
    return std::make_unique<detail::LinuxPathMonitor>(inspect);
  }
  std::shared_ptr<UserDefaults> standardUserDefaults() override { return userDefaults_; }
  std::shared_ptr<Battery> battery() override { return battery_; }
  std::shared_ptr<ProcessInfo> processInfo() override { return processInfo_; }
  std::shared_ptr<Locale> currentLocale() override { return locale_; }
  std::shared_ptr<CaptureDevices> captureDevices() override { return captureDevices_; }
  std::shared_ptr<SystemInfo> systemInfo() override { return systemInfo_; }

 private:
  // The reachability monitor and every path monitor inspect the interfaces at each call (once or
  // twice per pass); the interfaces' kinds are read from /sys/class/net once per interface.
  static detail::InterfaceTypeCache* kinds() {
    // Allocated once and never deleted, so every monitor shares one cache for the whole process.
    static detail::InterfaceTypeCache* const cache = new detail::InterfaceTypeCache();
    return cache;
  }
  static std::vector<NetworkInterface> inspect() {
    return detail::inspectNetworkInterfaces("/sys/class/net", kinds());
  }
  static detail::InterfaceInspection inspectChecked() {
    detail::InterfaceInspection inspection;
    inspection.interfaces =
        detail::inspectNetworkInterfaces("/sys/class/net", kinds(), &inspection.failure);
    return inspection;
  }

  const std::shared_ptr<Bundle> bundle_;
  const std::shared_ptr<Application> application_;
  const std::shared_ptr<FileManager> fileManager_;
  const std::shared_ptr<DeviceIdentity> deviceIdentity_;
  const std::shared_ptr<Keychain> keychain_;
  const std::shared_ptr<UserDefaults> userDefaults_;
  const std::shared_ptr<Battery> battery_;
  const std::shared_ptr<ProcessInfo> processInfo_;
  const std::shared_ptr<Locale> locale_;
  const std::shared_ptr<CaptureDevices> captureDevices_;
  const std::shared_ptr<SystemInfo> systemInfo_;
};

}  // namespace

Platform& systemPlatform() {
  // Never destroyed, so that threads still running at exit can use it.
  static auto* platform = new LinuxPlatform();
  return *platform;
}

}  // namespace zentavo::platform
