#include "common/logging/line_output.hpp"

#include "zentavo/shared/common/util/utf8.hpp"

namespace zentavo::core::detail {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";

// Whether a terminal would act on the character rather than show it: the bidirectional formatting
// characters (which reorder what is shown), the line and paragraph separators (which break lines)
// and the C1 controls (commands to a terminal).
bool isActedOn(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0x2028 || code == 0x2029;
}

void appendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string printableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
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
      out += '\n';
      out += kContinuation;
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || code == 0x7F) {
      appendHex(out, "\\x", byte, 2);
    } else if (isActedOn(code)) {
      appendHex(out, "\\u", static_cast<unsigned>(code), 4);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out += '\n';
  return out;
}

void writeWholeLine(std::FILE* out, std::string_view text) {
  const std::string lines = printableLines(text);
  flockfile(out);
  std::fwrite(lines.data(), 1, lines.size(), out);
  std::fflush(out);
  funlockfile(out);
}

}  // namespace zentavo::core::detail
