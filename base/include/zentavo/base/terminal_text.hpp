#pragma once
// Outside text as a terminal may receive it: the one rule for what a terminal would act on rather
// than show, and the escaped form of such text, used by the SDK's console writers, the
// reachability monitor's debug line and the example host. Headers only, so that the host, which
// links only the shipped library, prints by the same rule without the library exporting it.
// Pure functions: safe on any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "zentavo/base/utf8.hpp"

namespace zentavo {

// Whether a terminal would act on the character rather than show it, beyond the C0 controls and
// DEL: the C1 controls (commands to a terminal), the bidirectional formatting characters, which
// reorder what is shown (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), and the
// line and paragraph separators (U+2028, U+2029), which break lines for many readers.
constexpr bool isActedOnByTerminal(char32_t code) noexcept {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0x2028 || code == 0x2029;
}

// How terminalText writes the two characters that callers print differently.
struct TerminalEscapes {
  std::string_view lineFeed = "\\n";  // what a line feed becomes
  bool backslash = false;             // whether a backslash is written "\\"
};

// `text` with everything that a terminal would act on escaped: a line feed as
// `escapes.lineFeed`, a carriage return and a tab "\r" and "\t", any other character below 0x20
// and 0x7F "\xHH", every character of isActedOnByTerminal "\uHHHH", and every byte that is not
// part of well-formed UTF-8 "\xHH"; a backslash "\\" when `escapes.backslash`. Everything else is
// kept as it stands.
inline std::string terminalText(std::string_view text, const TerminalEscapes& escapes = {}) {
  constexpr std::string_view hex = "0123456789abcdef";
  const auto appendHex = [&hex](std::string& out, std::string_view prefix, char32_t value,
                                int digits) {
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      out += hex[(value >> shift) & 0xF];
  };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = wellFormedUtf8Length(text.substr(i));
    if (length == 0) {
      appendHex(out, "\\x", byte, 2);  // not part of well-formed UTF-8
      ++i;
      continue;
    }
    const char32_t code = codePointAt(text.substr(i), length);
    if (code == '\n') {
      out += escapes.lineFeed;
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code == '\\' && escapes.backslash) {
      out += "\\\\";
    } else if (code < 0x20 || code == 0x7F) {
      appendHex(out, "\\x", byte, 2);
    } else if (isActedOnByTerminal(code)) {
      appendHex(out, "\\u", code, 4);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace zentavo
