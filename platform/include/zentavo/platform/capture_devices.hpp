#pragma once

// CaptureDevices: the device's capture devices (cameras and the like), of every media type.
// Implementations are safe to call from any thread. On Linux they are the video4linux device
// nodes (/sys/class/video4linux/video*).

namespace zentavo::platform {

class CaptureDevices {
 public:
  virtual ~CaptureDevices() = default;

  // The number of capture devices at this moment; 0 when there are none.
  virtual int deviceCount() const = 0;
};

}  // namespace zentavo::platform
