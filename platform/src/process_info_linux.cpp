/*
 * Answers the Linux process-information queries from sysconf and uname, asking the system afresh
 * on each call and caching nothing. A failed query falls back to a value callers can still use:
 * zero memory, one processor or an empty version text.
 */
#include "process_info_linux.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <limits>

namespace zentavo::platform::detail {

std::string operatingSystemVersionText(std::string_view systemName, std::string_view release,
                                       std::string_view version) {
  std::string text;
  // Parts are kept in the order name, release, version, with one space between the non-empty ones;
  // "a", "", "c" gives "a c".
  for (const std::string_view part : {systemName, release, version}) {
    if (part.empty()) {
      continue;
    }
    if (!text.empty()) {
      text += ' ';
    }
    text.append(part);
  }
  return text;
}

std::uint64_t LinuxProcessInfo::physicalMemory() const {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    return 0;
  }
  const auto count = static_cast<std::uint64_t>(pages);
  const auto size = static_cast<std::uint64_t>(pageSize);
  // Checked before multiplying, so a product too large for 64 bits clamps to the largest value
  // instead of wrapping.
  if (count > std::numeric_limits<std::uint64_t>::max() / size) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return count * size;
}

int LinuxProcessInfo::processorCount() const {
  const long count = ::sysconf(_SC_NPROCESSORS_CONF);
  // sysconf gives -1 on failure; that and zero both count as one processor, so callers never get
  // zero.
  if (count < 1) {
    return 1;
  }
  return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(count);
}

std::string LinuxProcessInfo::operatingSystemVersionString() const {
  struct utsname names {};
  if (::uname(&names) != 0) {
    return {};
  }
  return operatingSystemVersionText(names.sysname, names.release, names.version);
}

}  // namespace zentavo::platform::detail
