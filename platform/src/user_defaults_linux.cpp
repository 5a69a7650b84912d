#include "user_defaults_linux.hpp"

#include "base64.hpp"
#include "file_util.hpp"

#include <nlohmann/json.hpp>

#include <limits>
#include <mutex>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kIntegerTag = "integer";
constexpr std::string_view kTextTag = "text";
constexpr std::string_view kDataTag = "data";
constexpr fs::perms kFilePermissions = fs::perms::owner_read | fs::perms::owner_write;

std::mutex& defaultsMutex() {
  static std::mutex mutex;
  return mutex;
}

Json toJson(const UserDefaults::Value& value) {
  Json entry = Json::object();
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    entry[std::string(kIntegerTag)] = *integer;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    entry[std::string(kTextTag)] = *text;
  } else {
    entry[std::string(kDataTag)] = base64Encode(std::get<UserDefaults::Data>(value));
  }
  return entry;
}

std::optional<UserDefaults::Value> fromJson(const Json& entry) {
  if (!entry.is_object() || entry.size() != 1) {
    return std::nullopt;
  }
  const auto only = entry.begin();
  const std::string& tag = only.key();
  const Json& member = only.value();
  if (tag == kIntegerTag) {
    if (member.is_number_integer() && member.is_number_unsigned()) {
      const auto number = member.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(number);
      }
    } else if (member.is_number_integer()) {
      return member.get<std::int64_t>();
    }
    return std::nullopt;
  }
  if (tag == kTextTag && member.is_string()) {
    return member.get<std::string>();
  }
  if (tag == kDataTag && member.is_string()) {
    if (auto bytes = base64Decode(member.get_ref<const std::string&>())) {
      return std::move(*bytes);
    }
  }
  return std::nullopt;
}

// The stored object: an empty one when the file is missing or holds anything but a JSON object;
// nothing when a file is there but cannot be read, so that a change never writes over it.
std::optional<Json> readStore(const fs::path& file) {
  const auto content = readFile(file);
  if (!content) {
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(file, error));
    if (exists || (error && error != std::errc::no_such_file_or_directory)) {
      return std::nullopt;
    }
    return Json::object();
  }
  Json store = Json::parse(*content, nullptr, /*allow_exceptions=*/false);
  return store.is_object() ? store : Json::object();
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
  const auto store = readStore(*file);
  if (!store) {
    return std::nullopt;
  }
  const auto it = store->find(std::string(key));
  return it == store->end() ? std::nullopt : fromJson(*it);
}

std::error_code FileUserDefaults::set(std::string_view key, Value value) {
  std::lock_guard lock(defaultsMutex());
  const auto file = file_();
  if (!file) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  auto store = readStore(*file);
  if (!store) {
    return std::make_error_code(std::errc::io_error);
  }
  (*store)[std::string(key)] = toJson(value);
  return writeStore(*file, *store);
}

std::error_code FileUserDefaults::removeObject(std::string_view key) {
  std::lock_guard lock(defaultsMutex());
  const auto file = file_();
  if (!file) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  auto store = readStore(*file);
  if (!store) {
    return std::make_error_code(std::errc::io_error);
  }
  if (store->erase(std::string(key)) == 0) {
    return {};
  }
  return writeStore(*file, *store);
}

}  // namespace zentavo::platform::detail
