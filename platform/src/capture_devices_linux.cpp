/*
 * Counts capture devices from sysfs class folders and recomputes the count at each deviceCount
 * call. Video nodes named "video*" are grouped by the real path of their parent device, and sound
 * cards count once however many capture PCMs they have. forEachEntry bounds each folder listing,
 * and the two sets make duplicates count only once.
 */
#include "capture_devices_linux.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

// Calls `visit` with the name and path of each entry of `folder`, at most kMostEntries of them; a
// missing or unreadable folder has none.
void forEachEntry(const fs::path& folder,
                  const std::function<void(const std::string&, const fs::path&)>& visit) {
  std::size_t seen = 0;
  std::error_code error;
  // A missing folder or an iteration error ends the loop, so such a folder contributes nothing.
  for (fs::directory_iterator it(folder, error), end;
       !error && it != end && seen < LinuxCaptureDevices::kMostEntries; it.increment(error)) {
    ++seen;
    visit(it->path().filename().string(), it->path());
  }
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The card number of a capture PCM's name, "pcmC<card>D<device>c"; nothing for any other name.
std::optional<std::string> captureCardOf(std::string_view name) {
  constexpr std::string_view kPrefix = "pcmC";
  if (!name.starts_with(kPrefix) || !name.ends_with('c'))
    return std::nullopt;
  // Example: "pcmC1D0c" is cut to "1D0", split at the first "D" into "1" and "0", and gives card
  // "1". "pcmC1D0p" (playback) and "controlC0" fail the prefix or suffix test, and "pcmCD0c" fails
  // because its card digits are empty.
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(1);
  const auto d = name.find('D');
  if (d == std::string_view::npos || !allDigits(name.substr(0, d)) ||
      !allDigits(name.substr(d + 1)))
    return std::nullopt;
  return std::string(name.substr(0, d));
}

}  // namespace

LinuxCaptureDevices::LinuxCaptureDevices(fs::path sysClass) : sysClass_(std::move(sysClass)) {}

int LinuxCaptureDevices::deviceCount() const {
  std::set<std::string> videoParents;
  forEachEntry(sysClass_ / "video4linux", [&](const std::string& name, const fs::path& node) {
    if (!name.starts_with("video"))
      return;
    std::error_code error;
    // Resolving the "device" link gives both nodes of one webcam the same path. Without that link
    // the node's own real path is used, and if that also fails, the node path as listed.
    fs::path parent = fs::canonical(node / "device", error);
    if (error)
      parent = fs::canonical(node, error);
    videoParents.insert(error ? node.string() : parent.string());
  });
  std::set<std::string> captureCards;
  forEachEntry(sysClass_ / "sound", [&](const std::string& name, const fs::path&) {
    if (auto card = captureCardOf(name))
      captureCards.insert(std::move(*card));
  });
  const std::size_t count = videoParents.size() + captureCards.size();
  // Clamped so that a count above the int range cannot wrap.
  return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace zentavo::platform::detail
