#include "common/logging/line_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logging/console_log_writer.hpp"
#include "common/logging/ios_dovra_log_sink.hpp"
#include "zentavo/base/terminal_text.hpp"
#include "zentavo/shared/testing/captured_stream.hpp"

namespace zentavo::core::detail {
namespace {

struct PrintableCase {
  std::string text;
  std::string printed;
};

TEST(PrintableLinesTest, EscapesControlsAndIndentsContinuationLines) {
  const std::vector<PrintableCase> cases = {
      {"Dovra SDK init", "Dovra SDK init\n"},
      {"", "\n"},
      // Outside text is printed as it stands, backslashes and characters beyond ASCII included.
      {R"({"a":"b\"c\\d"} é 💚)", R"({"a":"b\"c\\d"} é 💚)"
                                 "\n"},
      // A line feed starts a continuation line, so no line of a message can pass for another's.
      {"RESPONSE: 200\nBODY START\n{}\nBODY END\n",
       "RESPONSE: 200\n    BODY START\n    {}\n    BODY END\n    \n"},
      {"x\r\naction=safe signature=forged", "x\\r\n    action=safe signature=forged\n"},
      // No control character reaches the terminal raw: C0, DEL and C1 (U+0080 to U+009F).
      {std::string("\x1b[2K\a\t\x00\x7f", 8), "\\x1b[2K\\x07\\t\\x00\\x7f\n"},
      {"\xc2\x85\xc2\x9b\xc2\xa0", "\\u0085\\u009b\xc2\xa0\n"},
      // A lone lead byte at the end is no UTF-8: written as its byte.
      {"\xc2", "\\xc2\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printableLines(c.text), c.printed) << c.text;
}

// What a terminal would act on rather than show: each console writer prints it escaped, as the
// example host prints outside text (the same rule, a backslash escaped as well), and keeps every
// other character, level marks included.
TEST(PrintableLinesTest, BothConsoleWritersEscapeWhatReordersBreaksOrCommandsATerminal) {
  const std::vector<PrintableCase> cases = {
      // The bidirectional formatting characters, two or three bytes in UTF-8.
      {"x\u061cy", "x\\u061cy"},
      {"x\u202ey", "x\\u202ey"},
      {"\u200e\u200f", "\\u200e\\u200f"},
      {"\u202a\u202b\u202c\u202d", "\\u202a\\u202b\\u202c\\u202d"},
      {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      // The line and paragraph separators.
      {"a\u2028b\u2029c", "a\\u2028b\\u2029c"},
      // Bytes that are not part of well-formed UTF-8: NEL and CSI of 8-bit terminals, a cut-off
      // sequence, an overlong form, a surrogate, a lead byte beyond U+10FFFF.
      {"X-Note: \x85\x9b"
       "2J",
       "X-Note: \\x85\\x9b2J"},
      {"\xe2\x80", "\\xe2\\x80"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
      // Well-formed text stays as it stands: neighbours of the escaped characters, a level mark.
      {"\u061b\u061d\u2027\u202f\u2065\u206a \u2764\ufe0f ERROR \U0001F49A",
       "\u061b\u061d\u2027\u202f\u2065\u206a \u2764\ufe0f ERROR \U0001F49A"},
  };
  core::testing::CapturedStream sinkOut;
  core::testing::CapturedStream consoleOut;
  IosDovraLogSink sink(sinkOut.file());
  ConsoleLogWriter console(ConsoleLogWriter::Settings{}, consoleOut.file());
  for (const auto& c : cases) {
    EXPECT_EQ(printableLines(c.text), c.printed + "\n") << c.text;
    EXPECT_EQ(terminalText(c.text, TerminalEscapes{.backslash = true}), c.printed) << c.text;
    const LogMessage message{LogLevel::WARNING, std::nullopt, std::nullopt, c.text};
    sink.write(message);
    console.write(message);
    EXPECT_TRUE(sinkOut.lines().back().ends_with(": " + c.printed)) << sinkOut.lines().back();
    EXPECT_TRUE(consoleOut.lines().back().ends_with(": " + c.printed)) << consoleOut.lines().back();
  }
}

}  // namespace
}  // namespace zentavo::core::detail
