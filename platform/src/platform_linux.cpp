#include "file_manager_linux.hpp"
#include "zentavo/platform/platform.hpp"

namespace zentavo::platform {
namespace {

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform()
      : bundle_(platform::mainBundle()),
        fileManager_(std::make_shared<detail::LinuxFileManager>(bundle_)) {}

  std::shared_ptr<Bundle> mainBundle() override { return bundle_; }
  std::shared_ptr<FileManager> fileManager() override { return fileManager_; }

 private:
  const std::shared_ptr<Bundle> bundle_;
  const std::shared_ptr<FileManager> fileManager_;
};

}  // namespace

Platform& systemPlatform() {
  // Never destroyed, so that threads still running at exit can use it.
  static auto* platform = new LinuxPlatform();
  return *platform;
}

}  // namespace zentavo::platform
