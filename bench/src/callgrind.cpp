/*
 * Extracts an instruction count from callgrind dump text. A dump counts only if its trigger line
 * names the requested dump, and its count comes from the totals line, or else the summary line.
 * dumpInstructionsIn reads each file in a folder and returns the first match.
 */
#include "callgrind.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace zentavo::bench {
namespace {

constexpr std::string_view kTrigger = "desc: Trigger: Client Request: ";

// Skips leading spaces and parses an unsigned integer: " 12345 67" gives 12345, while text that
// starts with no digit gives nothing.
std::optional<std::uint64_t> firstNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data())
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> dumpInstructions(std::string_view text, std::string_view name) {
  bool named = false;
  std::optional<std::uint64_t> summary;
  std::optional<std::uint64_t> totals;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.substr(0, kTrigger.size()) == kTrigger)
      named = line.substr(kTrigger.size()) == name;
    else if (line.substr(0, 8) == "summary:")
      summary = firstNumber(line.substr(8));
    else if (line.substr(0, 7) == "totals:")
      totals = firstNumber(line.substr(7));
  }
  if (!named)
    return std::nullopt;
  // The last trigger line seen decides the name match. A totals count wins over a summary count
  // when both appear.
  return totals ? totals : summary;
}

std::optional<std::uint64_t> dumpInstructionsIn(const std::filesystem::path& folder,
                                                std::string_view name) {
  std::error_code error;
  // If the folder cannot be opened, error is set and the loop sees no entries, so the result is
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::ifstream file(entry.path());
    std::stringstream content;
    content << file.rdbuf();
    if (auto count = dumpInstructions(content.str(), name))
      return count;
  }
  return std::nullopt;
}

}  // namespace zentavo::bench
