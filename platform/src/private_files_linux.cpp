#include "zentavo/platform/private_files.hpp"

#include "file_util.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  // Without following a link, and without waiting for a writer when a FIFO is there.
  detail::FileDescriptor existing(
      ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (existing.get() < 0 && errno == EACCES) {
    // A mode that shuts out its owner too (0000): set by name, still never through a link.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
      return Unexpected(lastError());
    }
    if (!S_ISREG(info.st_mode)) {
      return Unexpected(std::make_error_code(std::errc::not_supported));
    }
    return ::fchmodat(AT_FDCWD, file.c_str(), kFileMode, AT_SYMLINK_NOFOLLOW) == 0
               ? FileResult{}
               : FileResult(Unexpected(lastError()));
  }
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
  return toFileResult(setMode(existing.get(), kFileMode));
}

}  // namespace zentavo::platform
