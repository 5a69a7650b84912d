/*
 * Parses the "[Desktop Entry]" group of a desktop entry text, line by line, into a DesktopEntry.
 * Only Type, Hidden and MimeType are kept, and parsing stops at the next group header. listItems
 * splits and unescapes the MimeType list, and handlesScheme looks for the lower-cased
 * "x-scheme-handler/<scheme>" among the parsed types.
 */
#include "desktop_entry.hpp"

#include "zentavo/base/ascii.hpp"

#include <optional>
#include <set>

namespace zentavo::platform::detail {
namespace {

constexpr std::string_view kMainGroup = "[Desktop Entry]";

std::string_view trimmed(std::string_view text) {
  // Carriage return counts as a blank, so lines ending in CRLF compare equal to plain ones.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The items of a list value: separated by ";" with "\;" standing for a semicolon inside an item,
// and the format's other escapes (\s, \n, \t, \r, \\) resolved. Empty items are dropped.
std::vector<std::string> listItems(std::string_view value) {
  std::vector<std::string> items;
  std::string current;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 's':
          current.push_back(' ');
          break;
        case 'n':
          current.push_back('\n');
          break;
        case 't':
          current.push_back('\t');
          break;
        case 'r':
          current.push_back('\r');
          break;
        default:
          current.push_back(next);  // "\;" and "\\"
          break;
      }
    } else if (c == ';') {
      if (!current.empty()) {
        items.push_back(std::move(current));
      }
      // Cleared because a moved-from string has an unspecified value.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) {
    items.push_back(std::move(current));
  }
  return items;
}

}  // namespace

bool DesktopEntry::handlesScheme(std::string_view scheme) const {
  if (!application || hidden || scheme.empty()) {
    return false;
  }
  // Types were lower-cased when parsed, so "X-Scheme-Handler/HTTPS" in a file matches the scheme
  // "https".
  const std::string wanted = "x-scheme-handler/" + asciiLowercased(scheme);
  for (const auto& type : mimeTypes) {
    if (type == wanted) {
      return true;
    }
  }
  return false;
}

DesktopEntry parseDesktopEntry(std::string_view content) {
  DesktopEntry entry;
  std::set<std::string, std::less<>> seen;
  bool inMainGroup = false;
  bool mainGroupDone = false;
  while (!content.empty() && !mainGroupDone) {
    const std::size_t end = content.find('\n');
    const std::string_view line = trimmed(content.substr(0, end));
    // Removes the line together with its "\n"; a last line without "\n" takes the rest of the
    // text.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);

    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      // Only the first "[Desktop Entry]" group counts; the groups after it are actions and the
      // like.
      if (inMainGroup) {
        // Once inside the main group, any header ends parsing, even a second "[Desktop Entry]".
        mainGroupDone = true;
      }
      inMainGroup = line == kMainGroup;
      continue;
    }
    if (!inMainGroup) {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // Every key of the main group is recorded, unknown keys included. Keys are compared after
    // trimming, so of "Type =X" and "Type=Y" only the first counts.
    if (!seen.insert(std::string(key)).second) {
      continue;
    }
    if (key == "Type") {
      // The match is exact and case-sensitive; any other Type value leaves application false.
      entry.application = value == "Application";
    } else if (key == "Hidden") {
      // Only exactly "true" hides the entry; "True" or "1" do not.
      entry.hidden = value == "true";
    } else if (key == "MimeType") {
      for (auto& item : listItems(value)) {
        // An item of blanks only ("a;\t;b", "a;\s;b") names no type.
        if (const std::string_view type = trimmed(item); !type.empty()) {
          entry.mimeTypes.push_back(asciiLowercased(type));
        }
      }
    }
  }
  return entry;
}

}  // namespace zentavo::platform::detail
