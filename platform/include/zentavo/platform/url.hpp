#pragma once

// Url: a parsed URL reference (RFC 3986), as the SDK hands it to the open-URL test. A plain value:
// copy it freely.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zentavo::platform {

class Url {
 public:
  // The URL of a text, or nothing when the text is empty, holds a character that a URL cannot
  // hold (spaces, controls, non-ASCII bytes, a "%" not followed by two hex digits, ...) or begins
  // with something that looks like a scheme but is not one ("1x:y", ":y").
  static std::optional<Url> parse(std::string_view text);

  // The text the URL was parsed from.
  const std::string& string() const { return text_; }
  // The scheme in lower case ("filza" for "FILZA://x"); empty for a relative reference.
  const std::string& scheme() const { return scheme_; }

  bool operator==(const Url&) const = default;

 private:
  Url(std::string text, std::string scheme) : text_(std::move(text)), scheme_(std::move(scheme)) {}

  std::string text_;
  std::string scheme_;
};

}  // namespace zentavo::platform
