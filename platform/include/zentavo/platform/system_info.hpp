#pragma once

// SystemInfo: the kernel's name for the machine and the name of the local processor
// architecture. Implementations are safe to call from any thread.

#include <optional>
#include <string>

namespace zentavo::platform {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // The machine field of the kernel's system identification (uname): all of its bytes that are
  // not zero, in order ("x86_64" on a PC).
  virtual std::string machine() const = 0;

  // The name of the local architecture ("x86_64", "arm64", "i386", ...); nothing when the system
  // gives no name.
  virtual std::optional<std::string> architectureName() const = 0;
};

}  // namespace zentavo::platform
