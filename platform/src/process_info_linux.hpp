#pragma once

// The Linux process information: memory and processors from sysconf, the version text from uname.

#include "zentavo/platform/process_info.hpp"

#include <string_view>

namespace zentavo::platform::detail {

// "<system name> <release> <version>" of the kernel's system identification, the parts that are
// empty left out.
std::string operatingSystemVersionText(std::string_view systemName, std::string_view release,
                                       std::string_view version);

class LinuxProcessInfo final : public ProcessInfo {
 public:
  std::uint64_t physicalMemory() const override;
  int processorCount() const override;
  std::string operatingSystemVersionString() const override;
};

}  // namespace zentavo::platform::detail
