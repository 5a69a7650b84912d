/*
 * Makes message text printable on a terminal through terminalText, then writes it in one locked,
 * flushed write.
 */
#include "common/logging/line_output.hpp"

#include "zentavo/base/terminal_text.hpp"

namespace zentavo::core::detail {

namespace {

// A line feed, then what starts every continuation line.
constexpr std::string_view kLineFeedThenContinuation = "\n    ";
// Keeps the indent written after each line feed equal to the published kContinuation, so the two
// cannot drift apart.
static_assert(kLineFeedThenContinuation.substr(1) == kContinuation);

}  // namespace

std::string printableLines(std::string_view text) {
  std::string out = terminalText(text, TerminalEscapes{.lineFeed = kLineFeedThenContinuation});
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
