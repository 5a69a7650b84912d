#pragma once

// The Linux capture devices, counted from sysfs as devices rather than device nodes:
// - one per parent device among the video4linux "video*" nodes: a webcam's metadata node hangs
//   off the same parent as its capture node; a node without a parent (a virtual one) counts alone;
// - one per sound card that has at least one capture PCM ("pcmC<card>D<device>c").

#include "zentavo/platform/capture_devices.hpp"

#include <cstddef>
#include <filesystem>

namespace zentavo::platform::detail {

class LinuxCaptureDevices final : public CaptureDevices {
 public:
  // At most this many entries of each class folder are looked at.
  static constexpr std::size_t kMostEntries = 4096;

  // `sysClass` holds the "video4linux" and "sound" class folders.
  explicit LinuxCaptureDevices(std::filesystem::path sysClass = "/sys/class");

  int deviceCount() const override;

 private:
  const std::filesystem::path sysClass_;
};

}  // namespace zentavo::platform::detail
