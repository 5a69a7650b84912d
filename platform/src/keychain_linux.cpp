#include "keychain_linux.hpp"

#include "file_util.hpp"
#include "zentavo/platform/private_files.hpp"
#include "zentavo/platform/repair_notices.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kItemSuffix = ".item";
constexpr std::size_t kMaxFileName = 255;
// Items hold a seed or a token: a few hundred bytes. A file far larger is not one of ours.
constexpr std::size_t kMaxItemSize = 64 * 1024;
constexpr fs::perms kItemPermissions = fs::perms::owner_read | fs::perms::owner_write;
// The file whose advisory lock runExclusively holds; never an item (no ".item" suffix).
constexpr char kLockFileName[] = ".lock";
// How long runExclusively waits for another step to end. A step is a few small file operations;
// a holder that keeps the lock longer is stuck (stopped, or on a stalled disk).
constexpr auto kLockWait = std::chrono::seconds(5);

// Every keychain of the process shares one lock, so that two objects over the same folder never
// interleave a check and a write.
std::mutex& keychainMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    text += kAlphabet[(value >> 6) & 63];
    text += kAlphabet[value & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) {
      value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    if (rest == 2) {
      text += kAlphabet[(value >> 6) & 63];
    }
  }
  return text;
}

// Why the latest add(), update() or deleteItems() of this thread failed, for failureDetail().
thread_local std::string latestWriteFailure;

// Notes `path` and the system's reason as the latest write failure; ioFailure.
KeychainStatus writeFailure(const fs::path& path, std::error_code error) {
  latestWriteFailure = path.string() + ": " + error.message();
  return KeychainStatus::ioFailure;
}

// writeFailure with the error of the latest system call.
KeychainStatus systemFailure(const fs::path& path) {
  return writeFailure(path, {errno, std::generic_category()});
}

// Makes the folder (and missing parents) private to the user, and puts its mode back to 0700 when
// something else changed it. What stands in the folder's place and is no folder (a file, a FIFO,
// a link, never followed) is set aside beside it first, and said so.
KeychainStatus ensureFolder(const fs::path& folder) {
  const auto made = makePrivateFolderSettingAside(folder);
  if (!made.has_value()) {
    tellRepair("The key store's folder cannot be made: " + made.error(), RepairOutcome::failed);
    latestWriteFailure = made.error();
    return KeychainStatus::ioFailure;
  }
  if (made->setAside) {
    tellRepair("Key store folder " + folder.string() + " is not a folder: set aside as " +
               made->setAside->string() + "; a new folder is made");
  }
  return KeychainStatus::success;
}

// Before any use of the folder: something that is no folder in its place goes (ensureFolder). A
// missing folder is left missing until an item is added.
KeychainStatus repairFolder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return KeychainStatus::success;
  }
  return ensureFolder(folder);
}

// Reads an item file without following a link placed where the item should be. Anything but a
// regular file of at most kMaxItemSize bytes is a damaged item; other failures of the read are
// ioFailure.
KeychainStatus readItem(const fs::path& path, std::string& data) {
  std::error_code error;
  auto content = readFile(path, kMaxItemSize, error, Links::refuse);
  if (!content) {
    if (error == std::errc::no_such_file_or_directory) {
      return KeychainStatus::itemNotFound;
    }
    const bool damaged = error == std::errc::too_many_symbolic_link_levels ||  // a link
                         error == std::errc::not_supported ||  // a folder, a FIFO, a device
                         error == std::errc::no_such_device_or_address ||  // a socket
                         error == std::errc::file_too_large;
    return damaged ? KeychainStatus::damagedItem : KeychainStatus::ioFailure;
  }
  data = std::move(*content);
  return KeychainStatus::success;
}

// An item found looser than the keychain makes its own (an earlier version, a copy) is put back:
// its folder to 0700 and the item to 0600, also when its mode kept it from being read. A link in
// the place of either is left as it is and never followed.
void putBackModes(const fs::path& folder, const fs::path& item) {
  struct stat info {};
  if (::lstat(item.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      makePrivateFolder(folder).has_value()) {
    (void)tightenFileIfPresent(item);
  }
}

// Deletes the entry of an item without following it: a file, a link, a FIFO or an empty folder.
// A folder with something in it is not the SDK's to delete: it is set aside beside the item
// (never read as an item again), and said so.
KeychainStatus deleteEntry(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) {
    return KeychainStatus::success;
  }
  if (errno == EISDIR && ::rmdir(path.c_str()) == 0) {
    return KeychainStatus::success;
  }
  if (errno == ENOENT) {
    return KeychainStatus::itemNotFound;
  }
  if (errno != ENOTEMPTY && errno != EEXIST) {
    return systemFailure(path);
  }
  const auto moved = setAside(path, {path});
  if (!moved.has_value()) {
    tellRepair("Key store item " + path.string() + " cannot be removed: " + moved.error(),
               RepairOutcome::failed);
    latestWriteFailure = moved.error();
    return KeychainStatus::ioFailure;
  }
  if (moved->empty()) {
    return KeychainStatus::itemNotFound;  // gone meanwhile
  }
  tellRepair("Key store item " + path.string() + " cannot be removed: set aside as " +
             moved->front().string());
  return KeychainStatus::success;
}

bool itemExists(const fs::path& path, KeychainStatus& failure) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    return true;
  }
  failure = errno == ENOENT ? KeychainStatus::itemNotFound : systemFailure(path);
  return false;
}

}  // namespace

std::optional<std::string> keychainFileName(std::string_view service, std::string_view account) {
  std::string name = base64Url(service) + "." + base64Url(account) + std::string(kItemSuffix);
  if (name.size() > kMaxFileName) {
    return std::nullopt;
  }
  return name;
}

FileKeychain::FileKeychain(std::function<std::optional<fs::path>()> folder)
    : folder_(std::move(folder)) {}

Result<FileKeychain::ItemLocation, KeychainStatus> FileKeychain::locateItem(
    std::string_view service, std::string_view account) const {
  const auto name = keychainFileName(service, account);
  if (!name) {
    return Unexpected(KeychainStatus::invalidParameter);
  }
  const auto folder = folder_();
  if (!folder) {
    return Unexpected(KeychainStatus::ioFailure);
  }
  if (const auto status = repairFolder(*folder); status != KeychainStatus::success) {
    return Unexpected(status);
  }
  return ItemLocation{*folder, *folder / *name};
}

KeychainStatus FileKeychain::add(std::string_view service, std::string_view account,
                                 std::string_view data) {
  std::lock_guard lock(keychainMutex());
  latestWriteFailure.clear();
  const auto located = locateItem(service, account);
  if (!located.has_value()) {
    return located.error();
  }
  const auto& item = *located;
  if (const auto status = ensureFolder(item.folder); status != KeychainStatus::success) {
    return status;
  }
  const auto error = writeFileAtomically(item.file, data, kItemPermissions, ExistingFile::keep);
  if (error == std::errc::file_exists) {
    return KeychainStatus::duplicateItem;
  }
  return error ? writeFailure(item.file, error) : KeychainStatus::success;
}

KeychainStatus FileKeychain::copyMatching(std::string_view service, std::string_view account,
                                          std::string& data) {
  std::lock_guard lock(keychainMutex());
  const auto located = locateItem(service, account);
  if (!located.has_value()) {
    return located.error();
  }
  putBackModes(located->folder, located->file);
  // The lock file too: a start that only reads never takes the lock.
  (void)tightenFileIfPresent(located->folder / kLockFileName);
  return readItem(located->file, data);
}

KeychainStatus FileKeychain::update(std::string_view service, std::string_view account,
                                    std::string_view data) {
  std::lock_guard lock(keychainMutex());
  latestWriteFailure.clear();
  const auto located = locateItem(service, account);
  if (!located.has_value()) {
    return located.error();
  }
  const auto& item = *located;
  KeychainStatus failure = KeychainStatus::itemNotFound;
  if (!itemExists(item.file, failure)) {
    return failure;
  }
  if (const auto status = ensureFolder(item.folder); status != KeychainStatus::success) {
    return status;
  }
  const auto error = writeFileAtomically(item.file, data, kItemPermissions);
  return error ? writeFailure(item.file, error) : KeychainStatus::success;
}

KeychainStatus FileKeychain::deleteItems(std::string_view service,
                                         std::optional<std::string_view> account) {
  std::lock_guard lock(keychainMutex());
  latestWriteFailure.clear();
  const auto folder = folder_();
  if (!folder) {
    return KeychainStatus::ioFailure;
  }
  if (const auto status = repairFolder(*folder); status != KeychainStatus::success) {
    return status;
  }
  if (account) {
    const auto name = keychainFileName(service, *account);
    if (!name) {
      return KeychainStatus::invalidParameter;
    }
    return deleteEntry(*folder / *name);
  }

  // Every item of the service: names that start with its encoded form and a ".", and whose
  // account part (base64url, so without ".") runs up to the suffix.
  const std::string prefix = base64Url(service) + ".";
  DIR* directory = ::opendir(folder->c_str());
  if (directory == nullptr) {
    return errno == ENOENT ? KeychainStatus::itemNotFound : systemFailure(*folder);
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.size() >= prefix.size() + kItemSuffix.size() && name.starts_with(prefix) &&
        name.ends_with(kItemSuffix) &&
        name.substr(prefix.size(), name.size() - prefix.size() - kItemSuffix.size()).find('.') ==
            std::string_view::npos) {
      names.emplace_back(name);
    }
  }
  ::closedir(directory);

  KeychainStatus status = KeychainStatus::itemNotFound;
  for (const auto& name : names) {
    const KeychainStatus deleted = deleteEntry(*folder / name);
    if (deleted == KeychainStatus::success && status == KeychainStatus::itemNotFound) {
      status = KeychainStatus::success;
    } else if (deleted == KeychainStatus::ioFailure) {
      status = KeychainStatus::ioFailure;
    }
  }
  return status;
}

KeychainStatus FileKeychain::runExclusively(const std::function<void()>& step) {
  // An advisory lock on a file of the keychain's folder: it belongs to this open file, so it
  // also keeps out other threads of this process, and it ends with the process however it ends.
  const auto folder = folder_();
  std::optional<PrivateFileLock> lock;
  if (folder && ensureFolder(*folder) == KeychainStatus::success)
    lock.emplace(*folder / kLockFileName, kLockWait);
  const bool held = lock && lock->held();
  step();
  return held ? KeychainStatus::success : KeychainStatus::ioFailure;
}

std::string FileKeychain::failureDetail() const {
  return latestWriteFailure;
}

}  // namespace zentavo::platform::detail
