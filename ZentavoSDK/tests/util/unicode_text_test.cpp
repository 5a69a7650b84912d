#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/unicode_text.hpp"

namespace zentavo::sdk {
namespace {

TEST(UnicodeTextTest, LowercasesByTheFullUnicodeMapping) {
  struct Case {
    std::string text;
    std::optional<std::string> lower;
  };
  const Case cases[] = {
      {"/usr/lib/FRIDA/FridaGadget.dylib", "/usr/lib/frida/fridagadget.dylib"},
      {"", ""},
      {"libhoo\u212Aer", "libhooker"},  // KELVIN SIGN lower-cases to an ASCII k
      {"\u0130", "i\u0307"},            // dotted capital I keeps its dot as a combining mark
      {"\u00C9lectra", "\u00E9lectra"},
      {"bad\xff", std::nullopt},
      {"\xc0\xaf", std::nullopt},  // an over-long form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lowercased(c.text), c.lower);
  }
}

TEST(UnicodeTextTest, PrefixIsCaseSensitiveAndComparesCanonicalCharacters) {
  struct Case {
    std::string text;
    std::string prefix;
    bool expected;
  };
  const Case cases[] = {
      {"tun0", "tun", true},
      {"tun", "tun", true},
      {"utun0", "tun", false},
      {"tu", "tun", false},
      {"PPP0", "ppp", false},
      {"ppp0", "ppp", true},
      {"en0", "", true},
      {"e\u0301x", "\u00e9", true},              // decomposed text, precomposed prefix
      {"\u00e9x", "e\u0301", true},              // precomposed text, decomposed prefix
      {"\u00e9x", "e", false},                   // the character é is not the character e
      {"e\u0301x", "e", false},                  // nor when it is written decomposed
      {"q\u0323\u0307", "q\u0307\u0323", true},  // combining marks in either canonical order
      {"tun\xff", "tun", false},
      {"tun0", "tu\xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.prefix);
    EXPECT_EQ(hasCanonicalPrefix(c.text, c.prefix), c.expected);
  }
}

}  // namespace
}  // namespace zentavo::sdk
