#include "capture_devices_linux.hpp"

#include <limits>
#include <string>

namespace zentavo::platform::detail {

LinuxCaptureDevices::LinuxCaptureDevices(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

int LinuxCaptureDevices::deviceCount() const {
  int count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("video") &&
        count < std::numeric_limits<int>::max()) {
      ++count;
    }
  }
  return count;
}

}  // namespace zentavo::platform::detail
