#pragma once

// CaptureDevices: the device's capture devices (cameras and the like), of every media type.
// Implementations are safe to call from any thread. On Linux they are counted from sysfs: one
// per device behind the video4linux video nodes, and one per sound card that can capture.

namespace zentavo::platform {

class CaptureDevices {
 public:
  virtual ~CaptureDevices() = default;

  // The number of capture devices at this moment; 0 when there are none.
  virtual int deviceCount() const = 0;
};

}  // namespace zentavo::platform
