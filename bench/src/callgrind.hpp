#pragma once

// Reading callgrind's dump files: the instructions counted between a zeroing of the counters and a
// dump requested by name from inside the measured program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zentavo::bench {

// The instruction count of the dump in `text` when it was requested under `name`; nothing for a
// dump of another name or without a total.
std::optional<std::uint64_t> dumpInstructions(std::string_view text, std::string_view name);

// The same, over the dump files in `folder`.
std::optional<std::uint64_t> dumpInstructionsIn(const std::filesystem::path& folder,
                                                std::string_view name);

}  // namespace zentavo::bench
