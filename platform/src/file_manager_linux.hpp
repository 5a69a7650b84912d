#pragma once

// The Linux file manager and the rule that names the application's data folder.

#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/file_manager.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {

// The folder name for a bundle identifier: a single, safe path segment. Every byte other than an
// ASCII letter, digit, ".", "-" or "_" becomes "_"; a name that is empty or made of dots alone
// (".", "..") becomes "ZentavoSDK"; the name is cut to 255 bytes.
std::string dataFolderName(std::string_view bundleIdentifier);

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// $ZENTAVO_DATA_DIR, else $XDG_DATA_HOME/<folder>, else $HOME/.local/share/<folder>, else the
// account's home folder from the user database; relative values of XDG_DATA_HOME and HOME are
// ignored, as the XDG rules ask.
std::optional<std::filesystem::path> resolveApplicationSupportDirectory(
    const EnvironmentLookup& environment, std::string_view bundleIdentifier);

class LinuxFileManager final : public FileManager {
 public:
  explicit LinuxFileManager(std::shared_ptr<const Bundle> bundle);

  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  bool fileExists(const std::filesystem::path& path) const override;
  FileResult writeAtomically(const std::filesystem::path& path, std::string_view text,
                             std::optional<std::filesystem::perms> permissions) override;
  FileResult removeItem(const std::filesystem::path& path) override;
  FileResult createDirectories(const std::filesystem::path& path,
                               std::filesystem::perms permissions) override;

 private:
  std::shared_ptr<const Bundle> bundle_;
};

}  // namespace zentavo::platform::detail
