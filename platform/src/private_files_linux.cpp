#include "zentavo/platform/private_files.hpp"

#include "file_util.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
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

std::string reasonOf(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// How many names a set-aside tries before it gives up: names are taken only by earlier set-asides
// within the same second.
constexpr int kMaxAsideNames = 100;

std::string utcTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (::gmtime_r(&now, &parts) != nullptr) {
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  }
  return text;
}

// 0 when nothing is at path, EEXIST when something is, else the error of lstat.
int lookAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    return EEXIST;
  }
  return errno == ENOENT ? 0 : errno;
}

// Where `entry` of `base` goes when base goes to `aside`.
std::filesystem::path asideName(const std::filesystem::path& base,
                                const std::filesystem::path& entry, const std::string& aside) {
  return aside + entry.string().substr(base.string().size());
}

// A name "<base>.damaged-<time>[-<n>]" under which neither an entry nor a companion exists, or
// why there is none.
Result<std::string, std::string> freeAsideName(const std::filesystem::path& base,
                                               const std::vector<std::filesystem::path>& entries,
                                               std::span<const char* const> companionSuffixes) {
  const std::string stem = base.string() + ".damaged-" + utcTime();
  std::vector<std::string> suffixes;
  for (const auto& entry : entries) {
    suffixes.push_back(entry.string().substr(base.string().size()));
  }
  suffixes.insert(suffixes.end(), companionSuffixes.begin(), companionSuffixes.end());
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool taken = false;
    for (const auto& suffix : suffixes) {
      const int found = lookAt(candidate + suffix);
      if (found == EEXIST) {
        taken = true;
        break;
      }
      if (found != 0) {
        return Unexpected("no free name beside it (" + reasonOf(found) + ")");
      }
    }
    if (!taken) {
      return candidate;
    }
  }
  return Unexpected("no free name beside it (" + std::to_string(kMaxAsideNames) + " names taken)");
}

// Renames without replacing what is at `to`; 0 or the error.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  // A file system without the flag: the name was free a moment ago.
  if (const int found = lookAt(to); found != 0) {
    return found;
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The lock of a folder's repair lives beside the folder, never in it: what is repaired is the
// folder.
std::filesystem::path repairLockOf(const std::filesystem::path& folder) {
  // "a/keychain/" names the folder "a/keychain" too: its lock is still "a/keychain.lock".
  const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();
  return named.string() + ".lock";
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
  // The lock file of the folder's repair, when an earlier repair made it, is put back with it.
  (void)tightenFileIfPresent(repairLockOf(folder));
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

Result<std::vector<std::filesystem::path>, std::string> setAside(
    const std::filesystem::path& base, const std::vector<std::filesystem::path>& entries,
    std::span<const char* const> companionSuffixes) {
  // A name found free may be taken by another process before the first rename: a new name then,
  // a few times.
  constexpr int kAttempts = 8;
  for (int attempt = 1;; ++attempt) {
    const auto aside = freeAsideName(base, entries, companionSuffixes);
    if (!aside.has_value()) {
      return Unexpected("Cannot set aside " + base.string() + ": " + aside.error());
    }
    std::vector<std::filesystem::path> moved;
    bool nameTaken = false;
    for (const auto& entry : entries) {
      const std::filesystem::path to = asideName(base, entry, *aside);
      const int error = renameNoReplace(entry, to);
      if (error == ENOENT) {
        continue;  // gone meanwhile
      }
      if (error == EEXIST && moved.empty() && attempt < kAttempts) {
        nameTaken = true;
        break;
      }
      if (error != 0) {
        return Unexpected("Cannot set aside " + entry.string() + " as " + to.string() + ": " +
                          reasonOf(error));
      }
      // Kept private; a folder, FIFO or link keeps what it has.
      (void)tightenFileIfPresent(to);
      moved.push_back(to);
    }
    if (!nameTaken) {
      return moved;
    }
  }
}

namespace {

// How long a repair of a folder waits for another process's repair of it to end: a few renames.
constexpr auto kRepairWait = std::chrono::seconds(5);

bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// Sets aside the entry at folder that lstat found as `found`, and only that one: what was moved is
// compared with it, and put back when it is another (one that took its place meanwhile).
Result<std::optional<std::filesystem::path>, std::string> setAsideFound(
    const std::filesystem::path& folder, const struct stat& found) {
  auto moved = setAside(folder, {folder});
  if (!moved.has_value()) {
    return Unexpected(std::move(moved).error());
  }
  if (moved->empty()) {
    return std::optional<std::filesystem::path>();  // gone meanwhile
  }
  const std::filesystem::path& aside = moved->front();
  struct stat now {};
  if (::lstat(aside.c_str(), &now) == 0 && sameEntry(now, found)) {
    return std::optional<std::filesystem::path>(aside);
  }
  if (const int error = renameNoReplace(aside, folder); error != 0) {
    return Unexpected("Cannot set aside " + folder.string() +
                      ": another entry took its place and was moved to " + aside.string() +
                      ", and cannot be put back (" + reasonOf(error) + ")");
  }
  return std::optional<std::filesystem::path>();  // another process's: not ours to set aside
}

}  // namespace

Result<PrivateFolder, std::string> makePrivateFolderSettingAside(
    const std::filesystem::path& folder) {
  PrivateFolder outcome;
  std::optional<PrivateFileLock> lock;
  struct stat found {};
  if (::lstat(folder.c_str(), &found) == 0 && !S_ISDIR(found.st_mode)) {
    // Several processes may find it at once: one at a time, each looking again under the lock,
    // so that only what is still no folder goes (never the folder that another one made). Without
    // the lock (a lock file that cannot be used, a holder that is stuck) the entry moved is still
    // compared with the one found.
    lock.emplace(repairLockOf(folder), kRepairWait);
    if (::lstat(folder.c_str(), &found) == 0 && !S_ISDIR(found.st_mode)) {
      auto aside = setAsideFound(folder, found);
      if (!aside.has_value()) {
        return Unexpected(std::move(aside).error());
      }
      outcome.setAside = std::move(*aside);
    }
  }
  if (const auto made = makePrivateFolder(folder); !made.has_value()) {
    return Unexpected("Cannot make folder " + folder.string() + ": " + made.error().message());
  }
  return outcome;
}

namespace {

// Opens (or makes) the lock file. Its mode is put back by its path first: a file left 0000 cannot
// be opened by anyone but root.
int openLockFile(const std::filesystem::path& file) {
  (void)tightenFileIfPresent(file);
  return ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
}

}  // namespace

PrivateFileLock::PrivateFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    : fd_(openLockFile(file)) {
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
