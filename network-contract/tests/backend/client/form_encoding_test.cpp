/*
 * Checks the percent-encoders used for request bodies and URL paths. formUrlEncodeComponent keeps
 * unreserved ASCII, turns a space into '+', and writes every other byte of the UTF-8 text as %XX,
 * including '+'. percentEncodePathSegment writes a space as %20 and also encodes the whole
 * segments "." and "..". formUrlEncode joins encoded pairs into a form body.
 */
#include "backend/client/form_encoding.hpp"

#include <gtest/gtest.h>

namespace zentavo::client {
namespace {

TEST(FormEncodingTest, EncodesUtf8WithPlusForSpace) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // Non-ASCII text is encoded byte by byte from its UTF-8 form: "é" is C3 A9, giving %C3%A9, and
  // "€" is E2 82 AC.
  for (const auto& c : std::vector<Case>{{"abcXYZ019-._~", "abcXYZ019-._~"},
                                         {"a b", "a+b"},
                                         {"a+b&c=d", "a%2Bb%26c%3Dd"},
                                         {"é/€", "%C3%A9%2F%E2%82%AC"},
                                         {"", ""}})
    EXPECT_EQ(formUrlEncodeComponent(c.text), c.encoded) << c.text;
}

TEST(FormEncodingTest, PathSegmentKeepsUnreservedAndEncodesEverythingElse) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // '/', '?' and '#' are encoded, so "com.x/../../admin" stays a single segment. A lone "." or
  // ".." is encoded so it cannot act as a dot segment, while "..." is not one and is kept as it
  // is.
  for (const auto& c : std::vector<Case>{{"com.example-app_2", "com.example-app_2"},
                                         {"1.2.3", "1.2.3"},
                                         {"AZaz09-._~", "AZaz09-._~"},
                                         {"", ""},
                                         {"com.x/../../admin", "com.x%2F..%2F..%2Fadmin"},
                                         {"com.x?a=b#", "com.x%3Fa%3Db%23"},
                                         {"50%", "50%25"},
                                         {"a b", "a%20b"},
                                         {"a+b", "a%2Bb"},
                                         {std::string("\t\n\r\x01\x7F\0", 6), "%09%0A%0D%01%7F%00"},
                                         {"é€", "%C3%A9%E2%82%AC"},
                                         {".", "%2E"},
                                         {"..", "%2E%2E"},
                                         {"...", "..."}})
    EXPECT_EQ(percentEncodePathSegment(c.text), c.encoded) << c.text;
}

// Pairs are joined with '&' in the given order, and an empty value still yields "name=".
TEST(FormEncodingTest, JoinsPairsInOrderKeepingEmptyValues) {
  EXPECT_EQ(
      formUrlEncode(
          {{"grant_type", "client_credentials"}, {"client_id", ""}, {"client_secret", "s e"}}),
      "grant_type=client_credentials&client_id=&client_secret=s+e");
}

}  // namespace
}  // namespace zentavo::client
