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

// Writes bytes to a temporary file beside path (named ".<name>.<pid>-<n>.tmp"), flushes it to the
// disk and moves it into place. With ExistingFile::keep an existing file is left untouched and the
// result is file_exists. The temporary file never outlives the call.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<std::filesystem::perms> permissions,
                                    ExistingFile existing = ExistingFile::replace);

// Creates path and its missing parents, each new folder with exactly the given permissions.
std::error_code makeDirectories(const std::filesystem::path& path,
                                std::filesystem::perms permissions);

}  // namespace zentavo::platform::detail
