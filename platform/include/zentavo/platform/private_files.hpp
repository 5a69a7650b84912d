#pragma once

// The SDK's own folders and files on disk are private to the user, whatever the process umask:
// folders 0700, files 0600. The umask is never changed to get there (every thread of the host
// shares it); modes are set on what is made, or put back on what an earlier version left looser.
// Safe to call from any thread; the calls are synchronous and may block on the disk.

#include <chrono>
#include <filesystem>
#include <system_error>

#include "zentavo/platform/file_result.hpp"

namespace zentavo::platform {

// Makes folder and every missing parent, each new one 0700; parents that exist are left as they
// are (a data folder that the host made itself keeps its mode). The folder itself, when it exists
// already, is set to 0700: it is the SDK's own. An error when a folder cannot be made, something
// else stands in its place, or its mode cannot be set.
FileResult makePrivateFolder(const std::filesystem::path& folder);

// Makes file, empty and 0600, when nothing is there; an existing file is set to 0600. A symbolic
// link in its place is neither followed nor changed. An error when the file cannot be made or its
// mode cannot be set.
FileResult makePrivateFile(const std::filesystem::path& file);

// Sets an existing file to 0600, also one that its mode keeps from being read; nothing is done (and
// nothing fails) when there is none. Anything but a regular file is neither followed nor changed.
FileResult tightenFileIfPresent(const std::filesystem::path& file);

// An exclusive advisory lock (flock) on `file`, made 0600 when missing and never opened through a
// link, so that processes over one data folder run a short step one at a time. The lock belongs to
// this object's open file: it also keeps out other threads of this process, and it ends with the
// object, or with the process however that ends. Waited for `wait` at most (flock has no time-out
// of its own: it is polled); held() is false when it was not had in that time, or when the file
// cannot be used (something else stands in its place).
class PrivateFileLock {
 public:
  PrivateFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
  ~PrivateFileLock();
  PrivateFileLock(const PrivateFileLock&) = delete;
  PrivateFileLock& operator=(const PrivateFileLock&) = delete;

  bool held() const noexcept { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace zentavo::platform
