#include "backend/json/json_members.hpp"

#include "zentavo/network-contract/backend/json/lenient_json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zentavo::client::json_members {
namespace {

// Where a Boolean is expected, its quoted form is accepted too; nothing else is.
TEST(JsonMembersTest, BooleanAcceptsQuotedForm) {
  const struct {
    const char* json;
    std::optional<bool> expected;
  } cases[] = {
      {"true", true},    {"false", false},         {R"("true")", true}, {R"("false")", false},
      {R"("TRUE")", {}}, {R"(" true")", {}},       {"1", {}},           {"null", {}},
      {R"("1")", {}},    {"[true]", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(booleanOf(parseLenientJson(c.json)), c.expected) << c.json;
    const JsonValue object = parseLenientJson(std::string("{\"flag\": ") + c.json + "}");
    const MemberReader members(object, "Model");
    if (c.expected) {
      EXPECT_EQ(members.boolean("flag"), *c.expected) << c.json;
    } else {
      EXPECT_THROW((void)members.boolean("flag"), JsonDecodingError) << c.json;
    }
  }
}

// Where a text is expected, a scalar that reads as a number or Boolean is taken as written.
TEST(JsonMembersTest, TextAcceptsUnquotedScalars) {
  const struct {
    const char* json;
    std::optional<std::string> expected;
  } cases[] = {
      {R"("x")", "x"},  {"12345", "12345"}, {"-7", "-7"},
      {"true", "true"}, {"1.50", "1.50"},   {"18446744073709551615", "18446744073709551615"},
      {"null", {}},     {"[]", {}},         {"{}", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textOf(parseLenientJson(c.json)), c.expected) << c.json;
}

}  // namespace
}  // namespace zentavo::client::json_members
