#pragma once

// The Linux capture devices: the "video*" entries of the video4linux class folder.

#include "zentavo/platform/capture_devices.hpp"

#include <filesystem>

namespace zentavo::platform::detail {

class LinuxCaptureDevices final : public CaptureDevices {
 public:
  explicit LinuxCaptureDevices(std::filesystem::path folder = "/sys/class/video4linux");

  int deviceCount() const override;

 private:
  const std::filesystem::path folder_;
};

}  // namespace zentavo::platform::detail
