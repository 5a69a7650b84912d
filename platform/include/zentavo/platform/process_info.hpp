#pragma once

// ProcessInfo: facts about the machine that the running process sees: its physical memory, its
// processors and the operating system's version text. Implementations are safe to call from any
// thread.

#include <cstdint>
#include <string>

namespace zentavo::platform {

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;

  // The physical memory of the machine, in bytes; 0 when it cannot be told.
  virtual std::uint64_t physicalMemory() const = 0;

  // The number of processors (cores) of the machine; at least 1.
  virtual int processorCount() const = 0;

  // The operating system's version as a human-readable text, for example
  // "Linux 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)". Not meant to be
  // parsed.
  virtual std::string operatingSystemVersionString() const = 0;
};

}  // namespace zentavo::platform
