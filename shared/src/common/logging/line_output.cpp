#include "common/logging/line_output.hpp"

namespace zentavo::core::detail {

std::string printableLines(std::string_view text) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == '\n') {
      out += '\n';
      out += kContinuation;
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "\\u00";
      out += hex[next >> 4];
      out += hex[next & 0xF];
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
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
