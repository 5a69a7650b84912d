#pragma once

// Reading the few keys of a desktop entry file (the freedesktop.org desktop entry format) that
// tell which URL schemes an installed application opens. The reader takes whatever bytes it is
// given: malformed lines, unknown groups and keys are passed over, never a failure.

#include <string>
#include <string_view>
#include <vector>

namespace zentavo::platform::detail {

struct DesktopEntry {
  // Type=Application.
  bool application = false;
  // Hidden=true: the entry counts as deleted, and hides entries of the same name of lower
  // precedence.
  bool hidden = false;
  // The MimeType list, each unescaped and lower-cased.
  std::vector<std::string> mimeTypes;

  // Whether this entry makes an installed application that opens URLs of scheme (in lower case).
  bool handlesScheme(std::string_view scheme) const;
};

// Reads the keys of the "[Desktop Entry]" group; for a key given more than once the first counts.
DesktopEntry parseDesktopEntry(std::string_view content);

}  // namespace zentavo::platform::detail
