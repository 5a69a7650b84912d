#include "backend/client/form_encoding.hpp"

#include <gtest/gtest.h>

namespace zentavo::client {
namespace {

TEST(FormEncodingTest, EncodesUtf8WithPlusForSpace) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  for (const auto& c : std::vector<Case>{{"abcXYZ019-._~", "abcXYZ019-._~"},
                                         {"a b", "a+b"},
                                         {"a+b&c=d", "a%2Bb%26c%3Dd"},
                                         {"é/€", "%C3%A9%2F%E2%82%AC"},
                                         {"", ""}})
    EXPECT_EQ(formUrlEncodeComponent(c.text), c.encoded) << c.text;
}

TEST(FormEncodingTest, JoinsPairsInOrderKeepingEmptyValues) {
  EXPECT_EQ(
      formUrlEncode(
          {{"grant_type", "client_credentials"}, {"client_id", ""}, {"client_secret", "s e"}}),
      "grant_type=client_credentials&client_id=&client_secret=s+e");
}

}  // namespace
}  // namespace zentavo::client
