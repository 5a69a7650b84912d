#pragma once

// The Linux system information: uname's machine field and the architecture name it stands for.

#include "zentavo/platform/system_info.hpp"

#include <string_view>

namespace zentavo::platform::detail {

// The architecture name of a uname machine: the usual short names where they differ from the
// kernel's ("aarch64" gives "arm64", "i686" gives "i386", "armv7l" gives "armv7"), the machine
// itself otherwise; nothing for an empty machine.
std::optional<std::string> architectureNameOf(std::string_view machine);

class LinuxSystemInfo final : public SystemInfo {
 public:
  std::string machine() const override;
  std::optional<std::string> architectureName() const override;
};

}  // namespace zentavo::platform::detail
