#pragma once

// The SDK's own folders and files on disk are private to the user, whatever the process umask:
// folders 0700, files 0600. The umask is never changed to get there (every thread of the host
// shares it); modes are set on what is made, or put back on what an earlier version left looser.
// Safe to call from any thread; the calls are synchronous and may block on the disk.

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "zentavo/platform/file_result.hpp"

namespace zentavo::platform {

// Makes folder and every missing parent, each new one 0700; parents that exist are left as they
// are (a data folder that the host made itself keeps its mode). The folder itself, when it exists
// already, is set to 0700: it is the SDK's own; so is the lock file of its repair beside it
// ("<folder>.lock", see makePrivateFolderSettingAside), put back to 0600 when there is one. An
// error when a folder cannot be made, something else stands in its place, or its mode cannot be
// set.
FileResult makePrivateFolder(const std::filesystem::path& folder);

// Makes file, empty and 0600, when nothing is there; an existing file is set to 0600. A symbolic
// link in its place is neither followed nor changed. An error when the file cannot be made or its
// mode cannot be set.
FileResult makePrivateFile(const std::filesystem::path& file);

// Sets an existing file to 0600, also one that its mode keeps from being read; nothing is done (and
// nothing fails) when there is none. Anything but a regular file is neither followed nor changed.
FileResult tightenFileIfPresent(const std::filesystem::path& file);

// What cannot be used where the SDK keeps its state (something else in the place of one of its
// files or folders) is renamed aside in the same folder, never deleted and never followed, under
// a name that says so and when: "<base>.damaged-<UTC time>[-<n>]", each entry of base (base itself,
// or base followed by a suffix) keeping its suffix after that. An existing name is never replaced,
// and a name is free only when lstat says there is nothing (ENOENT) under it and under each
// companion name (base + companionSuffixes) after it: any other answer of lstat (too long a name,
// no right to look, a failing disk) ends the search, as does a bounded number of taken names. A
// regular file set aside is made 0600. Gives the new name of each entry that was moved, in order
// (one gone meanwhile is passed over), or a text that names what could not be set aside and why.
Result<std::vector<std::filesystem::path>, std::string> setAside(
    const std::filesystem::path& base, const std::vector<std::filesystem::path>& entries,
    std::span<const char* const> companionSuffixes = {});

// What makePrivateFolderSettingAside did.
struct PrivateFolder {
  // The new name of what stood in the folder's place and was no folder, when there was one.
  std::optional<std::filesystem::path> setAside;
};

// makePrivateFolder, for a folder that is the SDK's own: when something that is no folder stands
// in its place (a file, a FIFO, a symbolic link, which is never followed), it is set aside beside
// it first (setAside), and the folder is made anew. Parents are only made when missing, never
// changed or set aside. A text that names the folder and the cause when either step fails.
// Processes that find it at once repair it one at a time: the set-aside and the new folder are
// made under the lock of "<folder>.lock" beside it (PrivateFileLock, made only when something is
// to be set aside, and put back to 0600 whenever found looser), and each one looks again under it.
// Only the entry found is ever set aside: what was moved is compared with it (device, inode,
// type) and put back when it is another, so a folder that another process has made stays.
Result<PrivateFolder, std::string> makePrivateFolderSettingAside(
    const std::filesystem::path& folder);

// An exclusive advisory lock (flock) on `file`, made 0600 when missing or put back to 0600 (by its
// path, also when its mode keeps it from being opened), and never opened through a link, so that
// processes over one data folder run a short step one at a time. The lock belongs to this object's
// open file: it also keeps out other threads of this process, and it ends with the object, or with
// the process however that ends. Waited for `wait` at most (flock has no time-out of its own: it is
// polled); held() is false when it was not had in that time, or when the file cannot be used
// (something else stands in its place).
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
