/*
 * Reports the uname machine name and maps it to a short architecture name through a fixed table of
 * kernel spellings. Names missing from the table pass through unchanged, and an empty machine
 * gives no architecture.
 */
#include "system_info_linux.hpp"

#include <sys/utsname.h>

#include <utility>

namespace zentavo::platform::detail {

std::optional<std::string> architectureNameOf(std::string_view machine) {
  if (machine.empty()) {
    return std::nullopt;
  }
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"amd64", "x86_64"}, {"aarch64", "arm64"}, {"aarch64_be", "arm64"}, {"i486", "i386"},
      {"i586", "i386"},    {"i686", "i386"},     {"armv6l", "armv6"},     {"armv7l", "armv7"},
      {"armv8l", "armv8"}, {"ppc64le", "ppc64"}};
  for (const auto& [kernelName, name] : kNames) {
    if (machine == kernelName) {
      return std::string(name);
    }
  }
  return std::string(machine);
}

std::string LinuxSystemInfo::machine() const {
  struct utsname names {};
  if (::uname(&names) != 0) {
    return {};
  }
  std::string machine;
  // The machine field is a fixed-size array padded with NUL bytes; only non-NUL bytes are copied,
  // so the result carries no padding.
  for (const char byte : names.machine) {
    if (byte != '\0') {
      machine += byte;
    }
  }
  return machine;
}

std::optional<std::string> LinuxSystemInfo::architectureName() const {
  return architectureNameOf(machine());
}

}  // namespace zentavo::platform::detail
