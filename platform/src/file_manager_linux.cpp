/*
 * Resolves where the application keeps its data on Linux and performs the file operations of
 * LinuxFileManager. The folder comes from ZENTAVO_DATA_DIR as given; otherwise a name derived from
 * the bundle identifier is placed under XDG_DATA_HOME, under $HOME/.local/share, or under the
 * account's home from the password database. Writing and folder creation go to file_util helpers
 * whose error codes become FileResult values. Removal first checks that the item exists, so a
 * missing item is reported as an error.
 */
#include "file_manager_linux.hpp"

#include "file_util.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zentavo::platform::detail {
namespace {

constexpr std::string_view kDefaultFolderName = "ZentavoSDK";
// Identifiers longer than this are cut, so the folder name never exceeds 255 bytes.
constexpr std::size_t kMaxNameLength = 255;

// Every other byte, including "/" and each byte of a multi-byte character, becomes "_":
// "com.acme/shop" gives "com.acme_shop".
bool isSafeNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

std::optional<std::filesystem::path> absolutePath(std::optional<std::string> value) {
  if (!value) {
    return std::nullopt;
  }
  std::filesystem::path path(*value);
  if (!path.is_absolute()) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::filesystem::path> accountHome() {
  // sysconf returns -1 when there is no fixed limit, so 16384 bytes are used instead.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // getpwuid_r returns an error number on failure and leaves found null when the user has no
  // entry; the home it gives must also be absolute.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return absolutePath(std::string(found->pw_dir));
}

}  // namespace

std::string dataFolderName(std::string_view bundleIdentifier) {
  std::string name;
  for (const char c : bundleIdentifier.substr(0, kMaxNameLength)) {
    name.push_back(isSafeNameByte(c) ? c : '_');
  }
  if (name.find_first_not_of('.') == std::string::npos) {
    return std::string(kDefaultFolderName);  // empty, ".", ".." and the like
  }
  return name;
}

std::optional<std::filesystem::path> resolveApplicationSupportDirectory(
    const EnvironmentLookup& environment, std::string_view bundleIdentifier) {
  // Used exactly as set, even when relative or empty, and with no bundle folder name appended.
  if (auto dataDir = environment("ZENTAVO_DATA_DIR")) {
    return std::filesystem::path(*dataDir);
  }
  const std::string folder = dataFolderName(bundleIdentifier);
  if (auto dataHome = absolutePath(environment("XDG_DATA_HOME"))) {
    return *dataHome / folder;
  }
  // An unset or relative HOME falls back to the password database.
  auto home = absolutePath(environment("HOME"));
  if (!home) {
    home = accountHome();
  }
  if (!home) {
    return std::nullopt;
  }
  return *home / ".local" / "share" / folder;
}

LinuxFileManager::LinuxFileManager(std::shared_ptr<const Bundle> bundle)
    : bundle_(std::move(bundle)) {}

std::optional<std::filesystem::path> LinuxFileManager::applicationSupportDirectory() const {
  const std::string identifier = bundle_ ? bundle_->bundleIdentifier().value_or("") : "";
  return resolveApplicationSupportDirectory(environmentValue, identifier);
}

bool LinuxFileManager::fileExists(const std::filesystem::path& path) const {
  struct stat info {};
  // An empty path is false without a system call; stat follows links, so a dangling link counts as
  // missing.
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

FileResult LinuxFileManager::writeAtomically(const std::filesystem::path& path,
                                             std::string_view text,
                                             std::optional<std::filesystem::perms> permissions) {
  return toFileResult(writeFileAtomically(path, text, permissions));
}

FileResult LinuxFileManager::removeItem(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at a link itself, so a dangling link is found and removed; remove_all
  // removes links without following them.
  const auto status = std::filesystem::symlink_status(path, error);
  if (error) {
    return Unexpected(error);
  }
  // remove_all on a missing path succeeds and removes nothing, so the missing case is reported
  // here instead.
  if (!std::filesystem::exists(status)) {
    return Unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  }
  std::filesystem::remove_all(path, error);
  return toFileResult(error);
}

FileResult LinuxFileManager::createDirectories(const std::filesystem::path& path,
                                               std::filesystem::perms permissions) {
  return toFileResult(makeDirectories(path, permissions));
}

}  // namespace zentavo::platform::detail
