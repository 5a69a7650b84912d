/*
 * Inspects a database file and its companions on disk without SQLite, judging each entry as itself
 * so that a link is never followed. What is found is renamed aside through platform::setAside,
 * whose failure becomes an SqlException, and path lists are joined for log lines.
 */
#include "db/damaged_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "db/sql_exception.hpp"
#include "zentavo/platform/private_files.hpp"

namespace zentavo::core::db {
namespace {

namespace fs = std::filesystem;

// What lstat says of `path`: nothing when there is nothing.
bool entryAt(const fs::path& path, struct stat& info) {
  // lstat judges a link itself, not its target; any failure, not only a missing entry, gives
  // false.
  return ::lstat(path.c_str(), &info) == 0;
}

// Taken unless lstat fails with ENOENT: an entry that cannot be examined, say for EACCES, still
// counts as present.
bool isTaken(const fs::path& path) {
  struct stat info {};
  return entryAt(path, info) || errno != ENOENT;
}

// The file and its companions, in that order.
std::vector<fs::path> allEntries(const fs::path& file) {
  std::vector<fs::path> entries{file};
  for (const char* suffix : kCompanionSuffixes)
    entries.emplace_back(file.string() + suffix);
  return entries;
}

}  // namespace

std::vector<fs::path> irregularEntries(const fs::path& file) {
  std::vector<fs::path> found;
  for (const fs::path& entry : allEntries(file)) {
    struct stat info {};
    // A symbolic link counts even when it points at a regular file, since lstat does not follow
    // it.
    if (entryAt(entry, info) && !S_ISREG(info.st_mode))
      found.push_back(entry);
  }
  return found;
}

std::optional<std::string> foreignContent(const fs::path& file) {
  // Never follows a link, never waits for a FIFO's writer: those are irregularEntries.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  constexpr std::string_view kHeader{"SQLite format 3\0", 16};
  char start[kHeader.size()];
  std::size_t got = 0;
  struct stat info {};
  bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Stops at 16 bytes or end of file; an interrupted read is retried, any other error gives up.
  while (readable && got < sizeof start) {
    const ssize_t n = ::read(fd, start + got, sizeof start - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      readable = false;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A non-empty file shorter than the header, say 5 bytes, compares unequal and is reported as
  // foreign.
  if (!readable || got == 0 || std::string_view(start, got) == kHeader)
    return std::nullopt;
  return std::string("file is not a database (no SQLite header)");
}

std::vector<fs::path> presentEntries(const fs::path& file) {
  std::vector<fs::path> found;
  for (const fs::path& entry : allEntries(file)) {
    if (isTaken(entry))
      found.push_back(entry);
  }
  return found;
}

std::vector<fs::path> setAside(const fs::path& file, const std::vector<fs::path>& entries) {
  // Under the new name, the file and every companion are free, whichever of them move.
  static constexpr const char* kAllSuffixes[] = {"", "-journal", "-wal", "-shm"};
  auto moved = platform::setAside(file, entries, kAllSuffixes);
  if (!moved.has_value())
    throw SqlException(std::move(moved).error(), 0);
  return std::move(*moved);
}

std::string describe(const std::vector<fs::path>& paths) {
  std::string text;
  for (const fs::path& path : paths)
    text += (text.empty() ? "" : ", ") + path.string();
  return text;
}

}  // namespace zentavo::core::db
