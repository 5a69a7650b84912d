#include "keychain_linux.hpp"

#include "file_util.hpp"
#include "zentavo/platform/private_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kItemSuffix = ".item";
constexpr std::size_t kMaxFileName = 255;
// Items hold a seed or a token: a few hundred bytes. A file far larger is not one of ours.
constexpr std::size_t kMaxItemSize = 64 * 1024;
constexpr fs::perms kItemPermissions = fs::perms::owner_read | fs::perms::owner_write;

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

// Makes the folder (and missing parents) private to the user, and puts its mode back to 0700 when
// something else changed it.
KeychainStatus ensureFolder(const fs::path& folder) {
  return makePrivateFolder(folder).has_value() ? KeychainStatus::success
                                               : KeychainStatus::ioFailure;
}

// Reads an item file without following a link placed where the item should be. Anything but a
// regular file of at most kMaxItemSize bytes is a failed read.
KeychainStatus readItem(const fs::path& path, std::string& data) {
  std::error_code error;
  auto content = readFile(path, kMaxItemSize, error, Links::refuse);
  if (!content) {
    return error == std::errc::no_such_file_or_directory ? KeychainStatus::itemNotFound
                                                         : KeychainStatus::ioFailure;
  }
  data = std::move(*content);
  return KeychainStatus::success;
}

bool itemExists(const fs::path& path, KeychainStatus& failure) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    return true;
  }
  failure = errno == ENOENT ? KeychainStatus::itemNotFound : KeychainStatus::ioFailure;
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
  return ItemLocation{*folder, *folder / *name};
}

KeychainStatus FileKeychain::add(std::string_view service, std::string_view account,
                                 std::string_view data) {
  std::lock_guard lock(keychainMutex());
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
  return error ? KeychainStatus::ioFailure : KeychainStatus::success;
}

KeychainStatus FileKeychain::copyMatching(std::string_view service, std::string_view account,
                                          std::string& data) {
  std::lock_guard lock(keychainMutex());
  const auto located = locateItem(service, account);
  if (!located.has_value()) {
    return located.error();
  }
  return readItem(located->file, data);
}

KeychainStatus FileKeychain::update(std::string_view service, std::string_view account,
                                    std::string_view data) {
  std::lock_guard lock(keychainMutex());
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
  return writeFileAtomically(item.file, data, kItemPermissions) ? KeychainStatus::ioFailure
                                                                : KeychainStatus::success;
}

KeychainStatus FileKeychain::deleteItems(std::string_view service,
                                         std::optional<std::string_view> account) {
  std::lock_guard lock(keychainMutex());
  const auto folder = folder_();
  if (!folder) {
    return KeychainStatus::ioFailure;
  }
  if (account) {
    const auto name = keychainFileName(service, *account);
    if (!name) {
      return KeychainStatus::invalidParameter;
    }
    if (::unlink((*folder / *name).c_str()) != 0) {
      return errno == ENOENT ? KeychainStatus::itemNotFound : KeychainStatus::ioFailure;
    }
    return KeychainStatus::success;
  }

  // Every item of the service: names that start with its encoded form and a ".", and whose
  // account part (base64url, so without ".") runs up to the suffix.
  const std::string prefix = base64Url(service) + ".";
  DIR* directory = ::opendir(folder->c_str());
  if (directory == nullptr) {
    return errno == ENOENT ? KeychainStatus::itemNotFound : KeychainStatus::ioFailure;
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
    if (::unlink((*folder / name).c_str()) == 0) {
      if (status == KeychainStatus::itemNotFound) {
        status = KeychainStatus::success;
      }
    } else if (errno != ENOENT) {
      status = KeychainStatus::ioFailure;
    }
  }
  return status;
}

}  // namespace zentavo::platform::detail
