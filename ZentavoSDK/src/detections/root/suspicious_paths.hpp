#pragma once
// The list test shared by the path detections.

#include <span>
#include <string_view>

#include "zentavo/platform/file_manager.hpp"

namespace zentavo::sdk {

// Whether something exists at one of paths, asked in order; the first that exists ends the test.
bool anyPathExists(const platform::FileManager& fileManager,
                   std::span<const std::string_view> paths);

}  // namespace zentavo::sdk
