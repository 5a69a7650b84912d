#include "zentavo/network-contract/backend/json/lenient_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentavo::client {
namespace {

struct AcceptCase {
  std::string label;
  std::string input;
  std::string expected;  // the same value written as strict JSON

  friend void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.label; }
};

class LenientJsonAcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(LenientJsonAcceptTest, ReadsAsExpected) {
  const AcceptCase& c = GetParam();
  const nlohmann::json value = parseLenientJson(c.input).toStrictJson();
  EXPECT_EQ(value, nlohmann::json::parse(c.expected)) << value.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LenientJsonAcceptTest,
    testing::Values(AcceptCase{"strict", R"({"a": [1, -2, 0.5, "x", true, false, null], "b": {}})",
                               R"({"a": [1, -2, 0.5, "x", true, false, null], "b": {}})"},
                    AcceptCase{"whitespace", " \t\r\n[ ] \n", "[]"},
                    AcceptCase{"unquoted key", "{action: \"BLOCK\"}", R"({"action": "BLOCK"})"},
                    AcceptCase{"unquoted keys and texts", "{action:BLOCK,ticket:t-1.x_y/z+w}",
                               R"({"action": "BLOCK", "ticket": "t-1.x_y/z+w"})"},
                    AcceptCase{"literals stay literals", "[true, false, null]",
                               "[true, false, null]"},
                    AcceptCase{"quoted Boolean stays text", R"({a: "true"})", R"({"a": "true"})"},
                    AcceptCase{"other spellings are texts", "[True, NULL, nul, NaN, don't]",
                               R"(["True", "NULL", "nul", "NaN", "don't"])"},
                    AcceptCase{"non-numbers are texts", "[12ab, -, 01, +1, .5, 1.]",
                               R"(["12ab", "-", "01", "+1", ".5", "1."])"},
                    AcceptCase{"numbers", "[0, -0, 1.5e3, 2E-2, 9223372036854775807]",
                               "[0, 0, 1500.0, 0.02, 9223372036854775807]"},
                    AcceptCase{"numbers below a double read as zero",
                               "[1e-400, -1e-400, 0.001e-99999999999999999999999, 1e-320]",
                               "[0.0, -0.0, 0.0, 1e-320]"},
                    AcceptCase{"big integers", "[18446744073709551615, -9223372036854775809]",
                               "[18446744073709551615, -9.223372036854775809e18]"},
                    AcceptCase{"top-level unquoted text", "hello", R"("hello")"},
                    AcceptCase{"duplicate key: last wins", "{a: 1, a: 2}", R"({"a": 2})"},
                    AcceptCase{"escapes", R"(["\"\\\/\b\f\n\r\t", "\u00e9\u00E9", "\u0000"])",
                               R"(["\"\\/\b\f\n\r\t", "\u00e9\u00e9", "\u0000"])"},
                    AcceptCase{"surrogate pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
                    AcceptCase{"raw UTF-8", "{\"k\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}",
                               "{\"k\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}"},
                    AcceptCase{"unquoted UTF-8",
                               "{\xC3\xBC"
                               "ber: gr\xC3\xBC\xC3\x9F"
                               "e}",
                               "{\"\xC3\xBC"
                               "ber\": \"gr\xC3\xBC\xC3\x9F"
                               "e\"}"},
                    AcceptCase{"nesting at the limit",
                               std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'),
                               std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')}),
    [](const testing::TestParamInfo<AcceptCase>& info) {
      return "case" + std::to_string(info.index);
    });

struct RejectCase {
  std::string label;
  std::string input;
  std::size_t offset;
  std::string reason;  // part of the message

  friend void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.label; }
};

class LenientJsonRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(LenientJsonRejectTest, RefusesWithOffset) {
  const RejectCase& c = GetParam();
  try {
    const JsonValue value = parseLenientJson(c.input);
    ADD_FAILURE() << c.label << ": read as " << value.toStrictJson().dump();
  } catch (const JsonDecodingError& e) {
    EXPECT_EQ(e.offset(), c.offset) << c.label << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
        << c.label << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(c.offset)), std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LenientJsonRejectTest,
    testing::Values(
        // Truncated input.
        RejectCase{"empty", "", 0, "end of input"}, RejectCase{"blank", "  \n", 3, "end of input"},
        RejectCase{"open object", "{", 1, "end of input"},
        RejectCase{"key only", "{a", 2, "end of input"},
        RejectCase{"no value", "{a:", 3, "end of input"},
        RejectCase{"no close", "{a:1", 4, "end of input"},
        RejectCase{"open array", "[1,", 3, "end of input"},
        RejectCase{"open text", "\"abc", 4, "end of input"},
        RejectCase{"open escape", "\"\\", 2, "end of input"},
        RejectCase{"short \\u", "\"\\u12\"", 3, "end of input"},
        // Structure.
        RejectCase{"trailing comma in object", "{\"a\":1,}", 7, "expected an object key"},
        RejectCase{"trailing comma in array", "[1,]", 3, "expected a value"},
        RejectCase{"missing comma", "[1 2]", 3, "expected ',' or ']'"},
        RejectCase{"missing colon", "{a 1}", 3, "expected ':'"},
        RejectCase{"empty key", "{:1}", 1, "expected an object key"},
        RejectCase{"empty value", "{a:,}", 3, "expected a value"},
        RejectCase{"lone comma", "[,]", 1, "expected a value"},
        RejectCase{"trailing garbage", "{a:1} x", 6, "after the top-level value"},
        RejectCase{"two documents", "{} {}", 3, "after the top-level value"},
        RejectCase{"text with a blank", "hello world", 6, "after the top-level value"},
        RejectCase{"block comment", "{a: 1 /* c */}", 6, "expected ',' or '}'"},
        RejectCase{"quote inside unquoted text", "{a: b\"c\"}", 5, "expected ',' or '}'"},
        RejectCase{"single-quoted value", "{a: 'x'}", 4, "single-quoted"},
        RejectCase{"single-quoted key", "{'a': 1}", 1, "single-quoted"},
        RejectCase{"number beyond a double", "[1e999]", 1, "out of range"},
        RejectCase{"exponent beyond 64 bits", "[-0.01e99999999999999999999]", 1, "out of range"},
        RejectCase{"integer beyond a double", "[" + std::string(400, '9') + "]", 1, "out of range"},
        // Escapes.
        RejectCase{"unknown escape", "\"a\\qb\"", 2, "invalid escape"},
        RejectCase{"bad hex digit", "\"\\u12G4\"", 5, "four hexadecimal digits"},
        RejectCase{"lone high surrogate", "\"\\ud83d\"", 1, "not followed by a low surrogate"},
        RejectCase{"high surrogate and text", "\"\\ud83dx\"", 1, "not followed by a low"},
        RejectCase{"high surrogate and non-low", "\"\\ud83d\\u0041\"", 1, "not followed"},
        RejectCase{"lone low surrogate", "\"\\ude00\"", 1, "unpaired low surrogate"},
        RejectCase{"backslash in unquoted text", "{a: b\\n}", 5, "backslash"},
        // Characters and UTF-8.
        RejectCase{"raw control in text", "\"a\x01\"", 2, "control character"},
        RejectCase{"raw newline in text", "\"a\nb\"", 2, "control character"},
        RejectCase{"control in unquoted text", "{a: b\x7F}", 5, "control character"},
        RejectCase{"NUL in unquoted text", std::string("{a: b\0c}", 8), 5, "control character"},
        RejectCase{"invalid byte", "\"\xFF\"", 1, "invalid UTF-8"},
        RejectCase{"overlong form", "\"\xC0\xAF\"", 1, "invalid UTF-8"},
        RejectCase{"overlong three-byte", "\"\xE0\x80\xAF\"", 1, "invalid UTF-8"},
        RejectCase{"encoded surrogate", "\"\xED\xA0\x80\"", 1, "invalid UTF-8"},
        RejectCase{"beyond U+10FFFF", "\"\xF4\x90\x80\x80\"", 1, "invalid UTF-8"},
        RejectCase{"cut sequence", "\"\xE2\x82\"", 1, "invalid UTF-8"},
        RejectCase{"lone continuation", "\"\x80\"", 1, "invalid UTF-8"},
        RejectCase{"invalid UTF-8 unquoted", "{a: x\xFF}", 5, "invalid UTF-8"},
        // Depth.
        RejectCase{"one level too deep", std::string(kMaxJsonDepth + 1, '['), kMaxJsonDepth,
                   "nested deeper"},
        RejectCase{"deep objects",
                   [] {
                     std::string text;
                     for (std::size_t i = 0; i <= kMaxJsonDepth; ++i)
                       text += "{a:";
                     return text;
                   }(),
                   3 * kMaxJsonDepth, "nested deeper"},
        RejectCase{"very deep", std::string(1'000'000, '['), kMaxJsonDepth, "nested deeper"}),
    [](const testing::TestParamInfo<RejectCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Objects keep the order of their members (a repeated key: first position, last value), and
// scalars keep their characters as written.
TEST(LenientJsonTest, KeepsMemberOrderAndTheCharactersOfScalars) {
  const JsonValue value =
      parseLenientJson(R"({z: 1.50, "a": -0, z: 1e3, m: [0.10, "1.50", x1.50, true], n: null})");
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.members())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "n"}));

  const auto& members = value.members();
  EXPECT_EQ(members.at("z").kind(), JsonValue::Kind::Number);
  EXPECT_EQ(members.at("z").characters(), "1e3");
  EXPECT_EQ(members.at("a").characters(), "-0");
  const auto& list = members.at("m").elements();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].kind(), JsonValue::Kind::Number);
  EXPECT_EQ(list[0].characters(), "0.10");
  EXPECT_EQ(list[1].kind(), JsonValue::Kind::Text);
  EXPECT_EQ(list[1].characters(), "1.50");
  EXPECT_EQ(list[2].kind(), JsonValue::Kind::Text);
  EXPECT_EQ(list[2].characters(), "x1.50");
  EXPECT_EQ(list[3].kind(), JsonValue::Kind::Boolean);
  EXPECT_TRUE(members.at("n").isNull());

  // The same members in another order make an equal value; other characters do not.
  EXPECT_EQ(value, parseLenientJson(R"({n: null, m: [0.10, "1.50", x1.50, true], a: -0, z: 1e3})"));
  EXPECT_FALSE(value ==
               parseLenientJson(R"({z: 1000, a: -0, m: [0.10, "1.50", x1.50, true], n: null})"));
}

TEST(WriteJsonTest, IndentsByFourAndKeepsMemberOrder) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["z"] = nlohmann::ordered_json::array({1, nlohmann::ordered_json{{"b", nullptr}}});
  value["a"] = "x";
  value["e"] = nlohmann::ordered_json::array();
  EXPECT_EQ(writeJson(value),
            "{\n"
            "    \"z\": [\n"
            "        1,\n"
            "        {\n"
            "            \"b\": null\n"
            "        }\n"
            "    ],\n"
            "    \"a\": \"x\",\n"
            "    \"e\": []\n"
            "}");
}

TEST(WriteJsonTest, ReplacesInvalidUtf8AndKeepsValidText) {
  const nlohmann::ordered_json value =
      nlohmann::ordered_json::array({"a\xFF"
                                     "b",
                                     "\xC3\xA9"});
  EXPECT_EQ(writeJson(value),
            "[\n    \"a\xEF\xBF\xBD"
            "b\",\n    \"\xC3\xA9\"\n]");
}

}  // namespace
}  // namespace zentavo::client
