/*
 * Reports the machine's battery charge by scanning a power-supply folder afresh at each call.
 * batteryLevelIn sorts the supply folders by path and uses the first that is a battery, has no
 * "Device" scope and has a valid capacity. LinuxBattery::level reads the folder only while
 * monitoring is on.
 */
#include "battery_linux.hpp"

#include "file_util.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

// The first line of a small attribute file, without its line end; nothing when it cannot be read.
std::optional<std::string> attribute(const fs::path& file) {
  auto content = readFile(file);
  if (!content) {
    return std::nullopt;
  }
  // Cuts at the first newline, so "87\n" becomes "87"; text without a newline is kept whole.
  content->erase(std::find(content->begin(), content->end(), '\n'), content->end());
  return content;
}

std::optional<int> percent(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text and lie in 0..100: "87" passes; "87%", " 87", "" and "101"
  // fail.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 100) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<float> batteryLevelIn(const fs::path& powerSupplyFolder) {
  std::error_code error;
  std::vector<fs::path> supplies;
  for (fs::directory_iterator it(powerSupplyFolder, error), end; !error && it != end;
       it.increment(error)) {
    supplies.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the choice repeatable, so "BAT0" is tried before
  // "BAT1".
  std::sort(supplies.begin(), supplies.end());
  for (const auto& supply : supplies) {
    // An unreadable type is not "Battery", so that supply is skipped; an unreadable scope is not
    // "Device", so that battery still counts.
    if (attribute(supply / "type") != "Battery" || attribute(supply / "scope") == "Device") {
      continue;
    }
    // A battery with a missing or malformed capacity is passed over, and later ones are tried.
    if (const auto capacity = attribute(supply / "capacity")) {
      if (const auto value = percent(*capacity)) {
        return static_cast<float>(*value) / 100.0f;
      }
    }
  }
  return std::nullopt;
}

LinuxBattery::LinuxBattery(fs::path powerSupplyFolder) : folder_(std::move(powerSupplyFolder)) {}

float LinuxBattery::level() const {
  // With monitoring off, -1 is returned without reading any file; -1 also means no battery was
  // found.
  if (!monitoring_.load()) {
    return -1.0f;
  }
  return batteryLevelIn(folder_).value_or(-1.0f);
}

}  // namespace zentavo::platform::detail
