#pragma once

// What this process holds open right now: its file descriptors (/proc/self/fd, each with what it
// points at) and its threads (/proc/self/task). Taken before and after a run to see whether the
// run left anything behind. The listing's own descriptor is counted every time alike.

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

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
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task", error))
      ++resources.threads;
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
  static std::string kindOf(const std::string& target) {
    for (const char* kind : {"socket:", "pipe:", "anon_inode:"}) {
      if (target.rfind(kind, 0) == 0)
        return std::string(kind, std::char_traits<char>::length(kind) - 1);
    }
    return target;
  }
};

}  // namespace zentavo::reliability
