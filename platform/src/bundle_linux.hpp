#pragma once

// Where the Linux main bundle finds its information dictionary.

#include "zentavo/platform/info_dictionary.hpp"

#include <filesystem>
#include <optional>

namespace zentavo::platform::detail {

// The file named by ZENTAVO_BUNDLE_INFO, else Info.json beside the running executable; nothing
// when neither can be named.
std::optional<std::filesystem::path> infoDictionaryPath();

// The dictionary in that file; an empty dictionary when the file is missing, unreadable or not a
// JSON object.
InfoDictionary loadInfoDictionary();

}  // namespace zentavo::platform::detail
