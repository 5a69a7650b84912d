#pragma once

// What this process holds open right now: its file descriptors (/proc/self/fd, each with what it
// points at) and its threads (/proc/self/task). Taken before and after a run to see whether the
// run left anything behind. The listing's own descriptor is counted every time alike.
//
// Threads are counted exactly, without waiting: a thread that has begun to exit is not counted (a
// joined thread stays listed until the kernel has finished its exit, which takes a while on a busy
// machine), nor are the threads of ended serial queues that are kept idle for the next queue.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "zentavo/shared/common/runtime/serial_queue.hpp"

namespace zentavo::reliability {

struct ProcessResources {
  // What each open descriptor points at ("socket:[123]" counts as "socket"), with its count.
  std::map<std::string, int> descriptors;
  int threads = 0;

  static ProcessResources now() {
    ProcessResources resources;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (error)
        continue;  // closed meanwhile by another thread
      ++resources.descriptors[kindOf(target)];
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
      if (!exiting(entry.path()))
        ++resources.threads;
    }
    resources.threads -= static_cast<int>(core::SerialQueue::idleThreads());
    return resources;
  }

  int descriptorCount() const {
    int count = 0;
    for (const auto& [target, n] : descriptors)
      count += n;
    return count;
  }

  // "socket: 3, /tmp/x: 1, threads: 9", for failure messages.
  std::string describe() const {
    std::string text;
    for (const auto& [target, n] : descriptors)
      text += target + ": " + std::to_string(n) + ", ";
    return text + "threads: " + std::to_string(threads);
  }

 private:
  // True when the thread listed at `task` has begun to exit (the kernel's PF_EXITING flag in the
  // ninth field of its stat line) or is gone already.
  static bool exiting(const std::filesystem::path& task) {
    constexpr unsigned long kExiting = 0x4;
    std::ifstream file(task / "stat");
    std::string line;
    if (!std::getline(file, line))
      return true;
    // The name, in parentheses, may hold blanks; the fields after it are numbers and one letter.
    std::size_t at = line.rfind(')');
    if (at == std::string::npos)
      return true;
    for (int field = 2; field < 9; ++field) {
      at = line.find(' ', at + 1);
      if (at == std::string::npos)
        return true;
    }
    return (std::strtoul(line.c_str() + at + 1, nullptr, 10) & kExiting) != 0;
  }

  static std::string kindOf(const std::string& target) {
    for (const char* kind : {"socket:", "pipe:", "anon_inode:"}) {
      if (target.rfind(kind, 0) == 0)
        return std::string(kind, std::char_traits<char>::length(kind) - 1);
    }
    return target;
  }
};

}  // namespace zentavo::reliability
