#include "db/damaged_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "db/sql_exception.hpp"
#include "zentavo/platform/private_files.hpp"

namespace zentavo::core::db {
namespace {

namespace fs = std::filesystem;

std::string systemReason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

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

// Where `entry` of `file` goes when `file` is set aside as `aside`.
fs::path asideName(const fs::path& file, const fs::path& entry, const std::string& aside) {
  return aside + entry.string().substr(file.string().size());
}

std::string utcTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (::gmtime_r(&now, &parts) != nullptr)
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A name "<file>.damaged-<time>[-<n>]" under which neither the file nor a companion exists.
std::string freeAsideName(const fs::path& file) {
  const std::string stem = file.string() + ".damaged-" + utcTime();
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool taken = false;
    for (const fs::path& entry : allEntries(file))
      taken = taken || isTaken(asideName(file, entry, candidate));
    if (!taken)
      return candidate;
  }
}

// Renames without replacing what is at `to`.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system without the flag: the name was free a moment ago.
  if (isTaken(to))
    return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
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
  for (int attempt = 1;; ++attempt) {
    const std::string aside = freeAsideName(file);
    std::vector<fs::path> moved;
    bool nameTaken = false;
    for (const fs::path& entry : entries) {
      const fs::path to = asideName(file, entry, aside);
      const int error = renameNoReplace(entry, to);
      if (error == ENOENT)
        continue;  // gone meanwhile
      if (error == EEXIST && moved.empty() && attempt < 8) {
        nameTaken = true;  // taken meanwhile: another name for all of them
        break;
      }
      if (error != 0) {
        throw SqlException("Cannot set aside " + entry.string() + " as " + to.string() + ": " +
                               systemReason(error),
                           0);
      }
      // Kept private; a folder, FIFO or link keeps what it has.
      (void)platform::tightenFileIfPresent(to);
      moved.push_back(to);
    }
    if (!nameTaken)
      return moved;
  }
}

std::string describe(const std::vector<fs::path>& paths) {
  std::string text;
  for (const fs::path& path : paths)
    text += (text.empty() ? "" : ", ") + path.string();
  return text;
}

}  // namespace zentavo::core::db
