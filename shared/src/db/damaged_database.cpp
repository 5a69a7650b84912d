#include "db/damaged_database.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "db/sql_exception.hpp"
#include "zentavo/platform/private_files.hpp"

namespace zentavo::core::db {
namespace {

namespace fs = std::filesystem;

// What lstat says of `path`: nothing when there is nothing.
bool entryAt(const fs::path& path, struct stat& info) {
  return ::lstat(path.c_str(), &info) == 0;
}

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
    if (entryAt(entry, info) && !S_ISREG(info.st_mode))
      found.push_back(entry);
  }
  return found;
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
