#pragma once

// FileManager: the application's data folder and the few file operations the SDK makes there.
// Implementations are safe to call from any thread; every call is synchronous and may block on
// the disk, so callers keep it off the main queue.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "zentavo/platform/file_result.hpp"

namespace zentavo::platform {

class FileManager {
 public:
  virtual ~FileManager() = default;

  // The application's own data folder (the phone's Application Support directory). It is not
  // created here. Nothing when no folder can be named at all.
  virtual std::optional<std::filesystem::path> applicationSupportDirectory() const = 0;

  // True when something exists at path; symbolic links are followed, so a dangling link reads as
  // absent.
  virtual bool fileExists(const std::filesystem::path& path) const = 0;

  // Writes text (its UTF-8 bytes, unchanged) to path through a temporary file in the same folder
  // and a rename, so that a reader sees the old content or the new one whole. With permissions the
  // file gets exactly those bits; with std::nullopt, the usual ones for a new file (0666 less the
  // umask).
  [[nodiscard]] virtual FileResult writeAtomically(
      const std::filesystem::path& path, std::string_view text,
      std::optional<std::filesystem::perms> permissions) = 0;

  // Removes a file, a symbolic link (not its target) or a folder with everything in it. Removing
  // something that does not exist fails with no_such_file_or_directory.
  [[nodiscard]] virtual FileResult removeItem(const std::filesystem::path& path) = 0;

  // Creates the folder and any missing parents, each new one with exactly these permissions;
  // folders that exist already are left as they are. An existing folder is success.
  [[nodiscard]] virtual FileResult createDirectories(const std::filesystem::path& path,
                                                     std::filesystem::perms permissions) = 0;
};

}  // namespace zentavo::platform
