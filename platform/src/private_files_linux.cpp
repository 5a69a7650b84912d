#include "zentavo/platform/private_files.hpp"

#include "file_util.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

namespace zentavo::platform {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::error_code lastError() {
  return {errno, std::generic_category()};
}

// Puts exactly mode on the open file or folder fd when it has another one.
std::error_code setMode(int fd, mode_t mode) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return lastError();
  }
  if ((info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
    return lastError();
  }
  return {};
}

// Takes the advisory lock of the open file fd, waiting `wait` at most.
bool lockWithinWait(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) {
      continue;
    }
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    // flock has no time-out of its own: poll, as a busy database is waited for.
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

FileResult makePrivateFolder(const std::filesystem::path& folder) {
  if (auto error = detail::makeDirectories(folder, std::filesystem::perms::owner_all)) {
    return Unexpected(error);
  }
  detail::FileDescriptor opened(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (opened.get() < 0) {
    return Unexpected(lastError());
  }
  return toFileResult(setMode(opened.get(), kFolderMode));
}

FileResult makePrivateFile(const std::filesystem::path& file) {
  // O_EXCL with O_CREAT never follows a link in the file's place.
  detail::FileDescriptor created(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (created.get() >= 0) {
    // The umask may have taken bits away; the owner needs both.
    return toFileResult(setMode(created.get(), kFileMode));
  }
  if (errno != EEXIST) {
    return Unexpected(lastError());
  }
  return tightenFileIfPresent(file);
}

FileResult tightenFileIfPresent(const std::filesystem::path& file) {
  // O_PATH needs no right to read (a file left 0000 is the user's all the same), never waits for
  // a writer when a FIFO is there and, with O_NOFOLLOW, never follows a link.
  detail::FileDescriptor existing(::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (existing.get() < 0) {
    return errno == ENOENT ? FileResult{} : FileResult(Unexpected(lastError()));
  }
  struct stat info {};
  if (::fstat(existing.get(), &info) != 0) {
    return Unexpected(lastError());
  }
  if (!S_ISREG(info.st_mode)) {
    return Unexpected(std::make_error_code(std::errc::not_supported));
  }
  if ((info.st_mode & 07777) == kFileMode) {
    return {};
  }
  // fchmod refuses an O_PATH descriptor; its entry in /proc/self/fd reaches the very file that
  // was opened, whatever its name points to meanwhile.
  const std::string opened = "/proc/self/fd/" + std::to_string(existing.get());
  if (::chmod(opened.c_str(), kFileMode) != 0) {
    return Unexpected(lastError());
  }
  return {};
}

PrivateFileLock::PrivateFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    : fd_(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)) {
  struct stat info {};
  if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
                   !tightenFileIfPresent(file).has_value())) {
    ::close(fd_);
    fd_ = -1;
  }
  held_ = fd_ >= 0 && lockWithinWait(fd_, wait);
}

PrivateFileLock::~PrivateFileLock() {
  if (fd_ >= 0) {
    ::close(fd_);  // ends the lock
  }
}

}  // namespace zentavo::platform
