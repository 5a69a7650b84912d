#include "common/logging/line_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      // A lone lead byte at the end stays as it is.
      {"\xc2", "\xc2\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printableLines(c.text), c.printed) << c.text;
}

}  // namespace
}  // namespace zentavo::core::detail
