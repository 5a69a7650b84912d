/*
 * Checks that Seed::hashContent yields the lowercase hex BLAKE2b-512 digest of the content's
 * bytes, and when the "internal_" prefix goes before it. The first test runs a table of contents,
 * including one letter in precomposed and in decomposed form, whose digests differ, so the bytes
 * are hashed as given without normalising. The second keeps the content at "abc" and varies the
 * two flags after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/models/seed.hpp"

namespace zentavo::core {
namespace {

// BLAKE2b-512 of "abc" (RFC 7693, appendix A) and of zero bytes.
constexpr const char* kAbc =
    "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
    "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
constexpr const char* kEmpty =
    "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
    "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce";
// "é" as one precomposed character and as "e" with a combining acute accent.
constexpr const char* kComposed =
    "ac36d28fdffe2f04e4aa19d98f8bd88123d2555f310744ab5c998d93ab43ac8f"
    "7afe39c4f89aef5d354339e279d3d1f102ef7a0ac327bb3da14ac5f86efb745e";
constexpr const char* kDecomposed =
    "76e9fb2db512a5d1c99463c877cbf2fee857163a9c1528551b48c593cb00de94"
    "541e28c47280c56b87894f7d77b1e6f0b160bb30df28bf1f6e01ffdb1ff9e4cb";

TEST(SeedDigestTest, DigestsTheContentsUtf8Bytes) {
  struct Case {
    std::string content;
    std::string digest;
  };
  const Case cases[] = {
      {"abc", kAbc},
      {"", kEmpty},
      {"\u00e9", kComposed},
      {"e\u0301", kDecomposed},
  };
  for (const auto& c : cases) {
    // Labels any failure with the content that caused it.
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Seed(c.content, true, false).hashContent(), c.digest);
  }
  // Seed::empty() must hash exactly like empty content.
  EXPECT_EQ(Seed::empty().hashContent(), kEmpty);
}

TEST(SeedDigestTest, PrefixOnlyWhenFoundInInternalStorageAlone) {
  struct Case {
    bool external;
    bool internal;
    std::string expected;
  };
  // Only external=false with internal=true gets the prefix; each other flag pair gives the bare
  // digest.
  const Case cases[] = {
      {false, true, std::string("internal_") + kAbc},
      {true, true, kAbc},
      {true, false, kAbc},
      {false, false, kAbc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "external=" << c.external << " internal=" << c.internal);
    EXPECT_EQ(Seed("abc", c.external, c.internal).hashContent(), c.expected);
  }
}

}  // namespace
}  // namespace zentavo::core
