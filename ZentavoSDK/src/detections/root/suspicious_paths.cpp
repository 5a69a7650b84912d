/*
 * Stops at the first path that the file manager reports as existing; an empty span returns false.
 */
#include "detections/root/suspicious_paths.hpp"

#include <filesystem>

namespace zentavo::sdk {

bool anyPathExists(const platform::FileManager& fileManager,
                   std::span<const std::string_view> paths) {
  for (const std::string_view path : paths) {
    if (fileManager.fileExists(std::filesystem::path(path)))
      return true;
  }
  return false;
}

}  // namespace zentavo::sdk
