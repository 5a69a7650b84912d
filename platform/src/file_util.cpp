/*
 * Implements the POSIX helpers that the header declares, with every failure reported as an errno
 * value in the generic category. readFile reads in chunks until end of file or one byte past the
 * limit. writeFileAtomically makes a uniquely named temporary file through writeTemporary, then
 * moves it into place by rename (replace) or by link and unlink (keep). It fsyncs the folder
 * afterwards when the durability is flushed. makeDirectories walks the normalized path one part at
 * a time, making only the parts that are missing.
 */
#include "file_util.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace zentavo::platform::detail {
namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

// Only the 07777 bits (permissions, set-id and sticky) reach open, fchmod, mkdir and chmod.
mode_t toMode(std::filesystem::perms permissions) {
  return static_cast<mode_t>(permissions & std::filesystem::perms::mask);
}

// write may take fewer bytes than it is given, so the loop goes on until all are written. For
// example, with 10000 bytes a first write of 8192 leaves 1808 for the next. An interrupted write
// (EINTR) is retried; any other failure ends the loop.
std::error_code writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return lastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Flushes a folder's entries, so that a rename in it survives a crash. Best effort: some file
// systems refuse fsync on folders.
void syncDirectory(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::error_code writeTemporary(const std::filesystem::path& temporary, std::string_view bytes,
                               std::optional<std::filesystem::perms> permissions,
                               Durability durability) {
  // Without requested permissions the file gets 0666 less the umask, and no fchmod follows.
  const mode_t createMode = permissions ? toMode(*permissions) : 0666;
  // O_EXCL makes an existing name fail with file_exists, which the caller retries under a new
  // name. O_NOFOLLOW refuses a link placed at the temporary name.
  FileDescriptor file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode));
  if (file.get() < 0) {
    return lastError();
  }
  // The umask may have taken bits away from the requested mode; put exactly those bits.
  if (permissions && ::fchmod(file.get(), createMode) != 0) {
    return lastError();
  }
  if (auto error = writeAll(file.get(), bytes)) {
    return error;
  }
  if (durability == Durability::flushed && ::fsync(file.get()) != 0) {
    return lastError();
  }
  // The close is checked here; on the earlier returns the destructor closes the descriptor
  // instead.
  return file.close();
}

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit,
                                    std::error_code& error, Links links) {
  error.clear();
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
  FileDescriptor file(::open(path.c_str(), flags));
  if (file.get() < 0) {
    error = lastError();
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    error = lastError();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::not_supported);
    return std::nullopt;
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    // One byte past the limit is enough to tell that the file is too long.
    const std::size_t room = limit - content.size();
    const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
    const ssize_t count = ::read(file.get(), buffer, wanted);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      error = lastError();
      return std::nullopt;
    }
    // A read of 0 bytes is the end of the file.
    if (count == 0) {
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(count));
    if (content.size() > limit) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
  }
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
  std::error_code ignored;
  return readFile(path, limit, ignored);
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts the same as an unset one.
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<std::filesystem::perms> permissions,
                                    ExistingFile existing, Durability durability) {
  // A path such as "dir/" has no file name to write to.
  if (!path.has_filename()) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // The counter is shared by every thread and call; together with the pid it keeps temporary names
  // distinct across processes.
  static std::atomic<unsigned long> counter{0};
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

  std::filesystem::path temporary;
  std::error_code error;
  // Only file_exists leads to another name; any other result, success included, stops after that
  // attempt.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(counter.fetch_add(1)) + ".tmp");
    error = writeTemporary(temporary, bytes, permissions, durability);
    if (error != std::errc::file_exists) {
      break;
    }
  }
  if (error) {
    // After file_exists the name belongs to another file, which is left alone; after other errors
    // the partial temporary file is removed.
    if (error != std::errc::file_exists) {
      ::unlink(temporary.c_str());
    }
    return error;
  }

  if (existing == ExistingFile::replace) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      error = lastError();
      ::unlink(temporary.c_str());
      return error;
    }
  } else {
    // link() refuses an existing name, so a file made meanwhile by anyone else is never replaced.
    if (::link(temporary.c_str(), path.c_str()) != 0) {
      error = lastError();
    }
    ::unlink(temporary.c_str());
    if (error) {
      return error;
    }
  }
  if (durability == Durability::flushed) {
    // The folder is flushed after the move so that the new name, not only the bytes, survives a
    // crash.
    syncDirectory(folder);
  }
  return {};
}

std::error_code makeDirectories(const std::filesystem::path& path,
                                std::filesystem::perms permissions) {
  if (path.empty()) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  std::filesystem::path current;
  // For example, "/x/./y/" gives the parts "/", "x", "y" and an empty one. current grows to "/",
  // "/x" and "/x/y", and only "x" and "y" reach mkdir.
  for (const auto& part : path.lexically_normal()) {
    current /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") {
      continue;
    }
    if (::mkdir(current.c_str(), toMode(permissions)) == 0) {
      // The umask may have taken bits away; put exactly the requested ones.
      if (::chmod(current.c_str(), toMode(permissions)) != 0) {
        return lastError();
      }
      continue;
    }
    // EEXIST means a folder, or something else, already stands there. stat follows links, so a
    // link to a folder is accepted, and an existing folder keeps its mode.
    if (errno != EEXIST) {
      return lastError();
    }
    struct stat info {};
    if (::stat(current.c_str(), &info) != 0) {
      return lastError();
    }
    if (!S_ISDIR(info.st_mode)) {
      return std::make_error_code(std::errc::not_a_directory);
    }
  }
  return {};
}

}  // namespace zentavo::platform::detail
