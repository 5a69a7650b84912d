/*
 * Checks Url::parse against a table of texts. A text that parses keeps its exact text and reports
 * its scheme in lower case, or an empty scheme for a relative reference such as "./a:b". Texts
 * with a bad scheme start, spaces, broken percent escapes, non-ASCII bytes or control characters
 * are refused.
 */
#include "zentavo/platform/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zentavo::platform {
namespace {

TEST(UrlTest, ParsesReferencesAndLowerCasesTheScheme) {
  struct Case {
    std::string text;
    std::optional<std::string> scheme;  // nothing: the text does not parse
  };
  const Case cases[] = {
      {"filza://package/com.tigisoftware.filza", "filza"},
      {"Cydia://package/libactivator", "cydia"},
      {"web+app.x-1:opaque", "web+app.x-1"},
      {"mailto:someone@example.com", "mailto"},
      {"https://example.com/a%20b?q=1#top", "https"},
      {"package/relative", ""},
      {"./a:b", ""},
      {"", std::nullopt},
      {"1x://y", std::nullopt},
      {"://no-scheme", std::nullopt},
      {"has space://x", std::nullopt},
      {"filza://package/a b", std::nullopt},
      {"filza://bad%2", std::nullopt},
      {"filza://bad%zz", std::nullopt},
      {"filza://caf\xc3\xa9", std::nullopt},
      {"filza://x\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = Url::parse(c.text);
    // Parsing must succeed exactly when the case gives a scheme, so a refused valid text and an
    // accepted bad one both fail here.
    ASSERT_EQ(url.has_value(), c.scheme.has_value());
    if (url) {
      EXPECT_EQ(url->scheme(), *c.scheme);
      EXPECT_EQ(url->string(), c.text);
    }
  }
}

}  // namespace
}  // namespace zentavo::platform
