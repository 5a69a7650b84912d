#pragma once

// Platform: the one place that hands out the operating system's stand-ins for the phone's
// frameworks. systemPlatform() is the real one, made once per process and never destroyed;
// tests install a fake set with setCurrentPlatformForTesting() before the code under test runs,
// and currentPlatform() returns whichever is in force. Every member is safe to call from any
// thread; the objects it returns say for themselves which threads may use them.

#include "zentavo/platform/application.hpp"
#include "zentavo/platform/battery.hpp"
#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/capture_devices.hpp"
#include "zentavo/platform/device_identity.hpp"
#include "zentavo/platform/file_manager.hpp"
#include "zentavo/platform/keychain.hpp"
#include "zentavo/platform/locale.hpp"
#include "zentavo/platform/path_monitor.hpp"
#include "zentavo/platform/process_info.hpp"
#include "zentavo/platform/reachability.hpp"
#include "zentavo/platform/system_info.hpp"
#include "zentavo/platform/user_defaults.hpp"

#include <memory>

namespace zentavo::platform {

class Platform {
 public:
  virtual ~Platform() = default;

  // The process's main bundle.
  virtual std::shared_ptr<Bundle> mainBundle() = 0;
  // The host application, for the open-URL test.
  virtual std::shared_ptr<Application> application() = 0;
  virtual std::shared_ptr<FileManager> fileManager() = 0;
  virtual std::shared_ptr<DeviceIdentity> deviceIdentity() = 0;
  // The keychain, kept in the application's data folder.
  virtual std::shared_ptr<Keychain> keychain() = 0;
  // A new reachability monitor; with debugOutput it writes a line of its own to the console at
  // every answer, whatever the SDK's logging says.
  virtual std::unique_ptr<Reachability> makeReachability(bool debugOutput) = 0;
  // A new network path monitor, not yet started.
  virtual std::unique_ptr<PathMonitor> makePathMonitor() = 0;
  // The application's standard user defaults, kept in the application's data folder.
  virtual std::shared_ptr<UserDefaults> standardUserDefaults() = 0;
  // The device's battery; its monitoring switch is shared by every caller.
  virtual std::shared_ptr<Battery> battery() = 0;
  virtual std::shared_ptr<ProcessInfo> processInfo() = 0;
  // The user's current locale.
  virtual std::shared_ptr<Locale> currentLocale() = 0;
  virtual std::shared_ptr<CaptureDevices> captureDevices() = 0;
  virtual std::shared_ptr<SystemInfo> systemInfo() = 0;
};

// The operating system's platform.
Platform& systemPlatform();

// The platform in force: the one set for testing, else the system's.
Platform& currentPlatform();

// Makes platform the one in force (nullptr restores the system's). The caller keeps it alive
// until it is replaced; set it before any thread of the code under test starts.
void setCurrentPlatformForTesting(Platform* platform);

}  // namespace zentavo::platform
