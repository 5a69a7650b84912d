#pragma once

// Small POSIX file helpers shared by the Linux implementations.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {

// The whole content of a regular file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// The value of an environment variable, or nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

}  // namespace zentavo::platform::detail
