#pragma once

// Small POSIX file helpers shared by the Linux implementations.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zentavo::platform::detail {

// An open file descriptor, closed with the object.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (which may mean lost data).
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : std::error_code(errno, std::generic_category());
  }

 private:
  int fd_;
};

// What readFile takes from a file at most, unless told otherwise.
inline constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Whether readFile follows a symbolic link in place of the file.
enum class Links { follow, refuse };

// The one reader of every file that the SDK does not write itself, or writes where others can put
// something else (its data folder, the bundle information, desktop entries, /proc and /sys). The
// file is opened without blocking, so a FIFO or a device in its place never stalls the caller; it
// must be a regular file once open (fstat); it is read until its end or until it has given more
// than `limit` bytes, whichever comes first. Its reported size is never used: procfs and sysfs
// report 0 for files that have content.
// Nothing is returned, with the reason in error, when the file is missing
// (no_such_file_or_directory), is a link with Links::refuse (too_many_symbolic_link_levels), is
// not a regular file (not_supported), is longer than limit (file_too_large), or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit,
                                    std::error_code& error, Links links = Links::follow);

// The same, for callers to whom every failure is the same: nothing when the file cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    std::size_t limit = kMaxFileSize);

// The value of an environment variable, or nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

enum class ExistingFile { replace, keep };

// Whether a write waits until its bytes and its new name are on the disk (fsync of the file and of
// its folder), so that they survive a crash of the system; without that, readers still see the old
// content or the new one whole, and a crash of the process loses nothing.
enum class Durability { flushed, atomicOnly };

// Writes bytes to a temporary file beside path (named ".<name>.<pid>-<n>.tmp") and moves it into
// place, flushed to the disk unless Durability::atomicOnly. With ExistingFile::keep an existing
// file is left untouched and the result is file_exists. The temporary file never outlives the call.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<std::filesystem::perms> permissions,
                                    ExistingFile existing = ExistingFile::replace,
                                    Durability durability = Durability::flushed);

// Creates path and its missing parents, each new folder with exactly the given permissions.
std::error_code makeDirectories(const std::filesystem::path& path,
                                std::filesystem::perms permissions);

}  // namespace zentavo::platform::detail
