#pragma once

// Small POSIX file helpers shared by the Linux implementations.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zentavo::platform::detail {

// The whole content of a regular file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// The value of an environment variable, or nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

enum class ExistingFile { replace, keep };

// Whether a write waits until its bytes and its new name are on the disk (fsync of the file and of
// its folder), so that they survive a crash of the system; without that, readers still see the old
// content or the new one whole, and a crash of the process loses nothing.
enum class Durability { flushed, atomicOnly };

// Writes bytes to a temporary file beside path (named ".<name>.<pid>-<n>.tmp") and moves it into
// place, flushed to the disk unless Durability::atomicOnly. With ExistingFile::keep an existing
// file is left untouched and the result is file_exists. The temporary file never outlives the call.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<std::filesystem::perms> permissions,
                                    ExistingFile existing = ExistingFile::replace,
                                    Durability durability = Durability::flushed);

// Creates path and its missing parents, each new folder with exactly the given permissions.
std::error_code makeDirectories(const std::filesystem::path& path,
                                std::filesystem::perms permissions);

}  // namespace zentavo::platform::detail
