#include "application_linux.hpp"
#include "device_identity_linux.hpp"
#include "file_manager_linux.hpp"
#include "file_util.hpp"
#include "keychain_linux.hpp"
#include "network_interfaces_linux.hpp"
#include "path_monitor_linux.hpp"
#include "reachability_linux.hpp"
#include "zentavo/platform/platform.hpp"

namespace zentavo::platform {
namespace {

class LinuxPlatform final : public Platform {
 public:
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
            })) {}

  std::shared_ptr<Bundle> mainBundle() override { return bundle_; }
  std::shared_ptr<Application> application() override { return application_; }
  std::shared_ptr<FileManager> fileManager() override { return fileManager_; }
  std::shared_ptr<DeviceIdentity> deviceIdentity() override { return deviceIdentity_; }
  std::shared_ptr<Keychain> keychain() override { return keychain_; }
  std::unique_ptr<Reachability> makeReachability(bool debugOutput) override {
    return std::make_unique<detail::LinuxReachability>(
        inspect, debugOutput ? detail::DebugSink(detail::writeDebugLineToStandardError)
                             : detail::DebugSink());
  }
  std::unique_ptr<PathMonitor> makePathMonitor() override {
    return std::make_unique<detail::LinuxPathMonitor>(inspect);
  }

 private:
  static std::vector<NetworkInterface> inspect() { return detail::inspectNetworkInterfaces(); }

  const std::shared_ptr<Bundle> bundle_;
  const std::shared_ptr<Application> application_;
  const std::shared_ptr<FileManager> fileManager_;
  const std::shared_ptr<DeviceIdentity> deviceIdentity_;
  const std::shared_ptr<Keychain> keychain_;
};

}  // namespace

Platform& systemPlatform() {
  // Never destroyed, so that threads still running at exit can use it.
  static auto* platform = new LinuxPlatform();
  return *platform;
}

}  // namespace zentavo::platform
