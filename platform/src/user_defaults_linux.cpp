#include "user_defaults_linux.hpp"

#include "file_util.hpp"
#include "user_defaults_format.hpp"
#include "zentavo/platform/private_files.hpp"

#include <nlohmann/json.hpp>

#include <mutex>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr fs::perms kFilePermissions = fs::perms::owner_read | fs::perms::owner_write;

std::mutex& defaultsMutex() {
  static std::mutex mutex;
  return mutex;
}

// The stored object: an empty one when the file is missing or holds anything but a JSON object;
// nothing when something is there but cannot be read (not a regular file, too large, no right to
// read it), so that a change never writes over it; `failure` then says why.
std::optional<Json> readStore(const fs::path& file, std::error_code& failure) {
  // A file left looser by an earlier version (or a copy) is put back first: it is the SDK's own.
  (void)tightenFileIfPresent(file);
  std::error_code error;
  const auto content = readFile(file, kMaxFileSize, error);
  if (!content) {
    if (error != std::errc::no_such_file_or_directory) {
      failure = error ? error : std::make_error_code(std::errc::io_error);
      return std::nullopt;
    }
    // A link whose target is missing is something there all the same.
    const bool exists = fs::exists(fs::symlink_status(file, error));
    if (exists || (error && error != std::errc::no_such_file_or_directory)) {
      failure = error ? error : std::make_error_code(std::errc::io_error);
      return std::nullopt;
    }
    return Json::object();
  }
  return parseDefaultsFile(*content);
}

std::error_code writeStore(const fs::path& file, const Json& store) {
  std::string text;
  try {
    text = store.dump();
  } catch (const Json::type_error&) {
    return std::make_error_code(std::errc::illegal_byte_sequence);
  }
  if (file.has_parent_path()) {
    if (auto error = makeDirectories(file.parent_path(), fs::perms::owner_all)) {
      return error;
    }
  }
  // Like the phone's user defaults, a change is not waited for until it is on the disk: the host
  // calls these on its own thread (the SDK's start records the install and update times), where a
  // flush can take tens of milliseconds.
  return writeFileAtomically(file, text, kFilePermissions, ExistingFile::replace,
                             Durability::atomicOnly);
}

}  // namespace

FileUserDefaults::FileUserDefaults(std::function<std::optional<fs::path>()> file)
    : file_(std::move(file)) {}

std::optional<UserDefaults::Value> FileUserDefaults::object(std::string_view key) const {
  std::lock_guard lock(defaultsMutex());
  const auto file = file_();
  if (!file) {
    return std::nullopt;
  }
  std::error_code failure;
  const auto store = readStore(*file, failure);
  if (!store) {
    return std::nullopt;
  }
  const auto it = store->find(std::string(key));
  return it == store->end() ? std::nullopt : decodeDefaultsValue(*it);
}

std::error_code FileUserDefaults::set(std::string_view key, Value value) {
  std::lock_guard lock(defaultsMutex());
  const auto file = file_();
  if (!file) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  std::error_code failure;
  auto store = readStore(*file, failure);
  if (!store) {
    return failure;
  }
  (*store)[std::string(key)] = encodeDefaultsValue(value);
  return writeStore(*file, *store);
}

std::string FileUserDefaults::location() const {
  const auto file = file_();
  return file ? file->string() : std::string();
}

std::error_code FileUserDefaults::removeObject(std::string_view key) {
  std::lock_guard lock(defaultsMutex());
  const auto file = file_();
  if (!file) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  std::error_code failure;
  auto store = readStore(*file, failure);
  if (!store) {
    return failure;
  }
  if (store->erase(std::string(key)) == 0) {
    return {};
  }
  return writeStore(*file, *store);
}

}  // namespace zentavo::platform::detail
