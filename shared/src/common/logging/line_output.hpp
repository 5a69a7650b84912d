#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zentavo::core::detail {

// What a console writer prints at the start of each line of a message after its first, so that no
// line of a message can pass for the start of another message or for a line that the host
// application prints itself.
inline constexpr std::string_view kContinuation = "    ";

// `text` as a console writer prints it, with the line end: every line feed starts a continuation
// line (kContinuation first), and every other control character is escaped, so that a message
// holding outside text (an answer body, a header) cannot break lines, move the cursor or send
// a terminal a command or reorder what it shows: zentavo::terminalText, by which the example host
// prints outside text too. A carriage return and a tab are written "\r" and "\t", any other
// character below 0x20 and 0x7F "\xHH", U+0080 to U+009F "\u00HH", the bidirectional formatting
// characters (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the line and
// paragraph separators (U+2028, U+2029) "\uHHHH", and every byte that is not part of well-formed
// UTF-8 "\xHH". Everything else, backslashes included, is printed as it stands.
std::string printableLines(std::string_view text);

// Writes printableLines(text) to `out` in one piece and flushes it, holding the stream's lock
// throughout, so that lines written by several threads (or by other users of the same stream)
// never interleave.
void writeWholeLine(std::FILE* out, std::string_view text);

}  // namespace zentavo::core::detail
