/*
 * Decides whether a URL can be opened on Linux by joining two tests: the bundle must list the
 * URL's scheme among its queried schemes, and a desktop entry in the "applications" folder of an
 * XDG data folder must handle that scheme. xdgDataFolders builds the ordered folder list from an
 * environment lookup. installedApplicationOpensScheme walks those folders in that order, so a
 * desktop-file id seen first shadows the same id further on. canOpenURL runs the bundle test first
 * and walks the folders only when it passes, with nothing cached between calls.
 */
#include "application_linux.hpp"

#include "desktop_entry.hpp"
#include "file_util.hpp"
#include "zentavo/base/ascii.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

// Limits that keep one test cheap whatever lies in the folders: entries are small text files,
// and applications folders are shallow.
constexpr std::size_t kMaxEntrySize = 1024 * 1024;
// Depth as recursive_directory_iterator counts it: entries directly in "applications" are depth 0,
// and folders at depth 8 or more are listed but not entered.
constexpr int kMaxDepth = 8;
// Counts every item visited, files and folders alike, separately for each data folder; that
// folder's walk ends after the 50000th.
constexpr int kMaxItemsPerFolder = 50000;

// Drops unset values and relative paths; an empty string makes an empty path, which is not
// absolute, so it is dropped too.
std::optional<fs::path> absolute(std::optional<std::string> value) {
  if (!value) {
    return std::nullopt;
  }
  fs::path path(*value);
  return path.is_absolute() ? std::optional<fs::path>(std::move(path)) : std::nullopt;
}

// The desktop-file name of an entry: its path below the applications folder with "/" as "-".
std::string desktopFileId(const fs::path& relative) {
  // generic_string always uses "/", so one replacement covers every level:
  // "kde/org.example.App.desktop" gives "kde-org.example.App.desktop".
  std::string id = relative.generic_string();
  for (char& c : id) {
    if (c == '/') {
      c = '-';
    }
  }
  return id;
}

}  // namespace

std::vector<fs::path> xdgDataFolders(const EnvironmentLookup& environment) {
  std::vector<fs::path> folders;
  // XDG_DATA_HOME is used only when absolute; otherwise HOME/.local/share; when neither is usable
  // there is no user folder.
  if (auto dataHome = absolute(environment("XDG_DATA_HOME"))) {
    folders.push_back(*dataHome);
  } else if (auto home = absolute(environment("HOME"))) {
    folders.push_back(*home / ".local" / "share");
  }
  const std::string dataDirs =
      environment("XDG_DATA_DIRS").value_or(std::string("/usr/local/share:/usr/share"));
  std::size_t start = 0;
  // "<=" also visits the piece after the last ":". For "/a:/b" (size 5), the pieces are 0..2 "/a",
  // then 3..5 "/b", then start becomes 6 and the loop ends. Empty pieces from "::" or a trailing
  // ":" are dropped by absolute.
  while (start <= dataDirs.size()) {
    const std::size_t end = std::min(dataDirs.find(':', start), dataDirs.size());
    if (auto folder = absolute(dataDirs.substr(start, end - start))) {
      folders.push_back(*folder);
    }
    start = end + 1;
  }
  return folders;
}

bool installedApplicationOpensScheme(const std::vector<fs::path>& dataFolders,
                                     std::string_view scheme) {
  // Shared by all data folders, so an id taken in a more important folder blocks the same id in
  // every later one.
  std::set<std::string, std::less<>> seenIds;
  for (const auto& dataFolder : dataFolders) {
    const fs::path root = dataFolder / "applications";
    std::error_code error;
    // Symbolic links to folders are not followed, so a link loop cannot trap the walk; links to
    // entry files are read like the files.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    int items = 0;
    // Any iteration error, including a missing "applications" folder at construction, ends only
    // this folder's walk; the next data folder is still tried.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (++items > kMaxItemsPerFolder) {
        break;
      }
      if (it.depth() >= kMaxDepth) {
        it.disable_recursion_pending();
      }
      const fs::path& path = it->path();
      if (path.extension() != ".desktop") {
        continue;
      }
      // An unreadable entry is skipped before its id is recorded, so it does not shadow a readable
      // entry of the same id in a later folder.
      const std::optional<std::string> content = readFile(path, kMaxEntrySize);
      if (!content) {
        continue;
      }
      // The id is recorded before parsing, so a hidden or non-application entry still hides
      // same-id entries further on.
      if (!seenIds.insert(desktopFileId(path.lexically_relative(root))).second) {
        continue;
      }
      if (parseDesktopEntry(*content).handlesScheme(scheme)) {
        return true;
      }
    }
  }
  return false;
}

LinuxApplication::LinuxApplication(std::shared_ptr<const Bundle> bundle,
                                   EnvironmentLookup environment)
    : bundle_(std::move(bundle)), environment_(std::move(environment)) {}

bool LinuxApplication::canOpenURL(const Url& url) const {
  const std::string& scheme = url.scheme();
  // An empty scheme or a missing bundle gives false without touching the file system.
  if (scheme.empty() || !bundle_) {
    return false;
  }
  bool declared = false;
  for (const auto& queried : bundle_->queriedUrlSchemes()) {
    // Only the declared name is lower-cased; the URL's scheme is compared as Url::scheme returns
    // it.
    if (asciiLowercased(queried) == scheme) {
      declared = true;
      break;
    }
  }
  // "&&" short-circuits, so the folder walk runs only for a declared scheme.
  return declared && installedApplicationOpensScheme(xdgDataFolders(environment_), scheme);
}

}  // namespace zentavo::platform::detail
