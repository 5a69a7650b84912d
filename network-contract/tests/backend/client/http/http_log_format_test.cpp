#include "backend/client/http/http_log_format.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentavo::client {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct MaskCase {
  std::string name;
  std::string contentType;
  std::string body;
  std::string masked;
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class MaskBodyTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskBodyTest, MasksSecretsOnly) {
  EXPECT_EQ(maskBody(GetParam().body, GetParam().contentType), GetParam().masked);
}

const char* kForm = "application/x-www-form-urlencoded; charset=UTF-8";
const char* kJson = "application/json";

INSTANTIATE_TEST_SUITE_P(
    Bodies, MaskBodyTest,
    ::testing::Values(
        MaskCase{"Form", kForm, "grant_type=client_credentials&client_id=id&client_secret=s%20x",
                 "grant_type=client_credentials&client_id=id&client_secret=***"},
        MaskCase{"FormEmptySecret", kForm, "client_secret=&a=b", "client_secret=***&a=b"},
        MaskCase{"TokenAnswer", kJson,
                 R"({"access_token":"abc\"d","expires_in":1,"refresh_token": "r"})",
                 R"({"access_token":"***","expires_in":1,"refresh_token": "***"})"},
        MaskCase{"LenientTokenAnswer", kJson, "{access_token: abc, expires_in: 1}",
                 R"({access_token: "***", expires_in: 1})"},
        MaskCase{"Truncated", kJson, R"({"access_token":"abcdef)", R"({"access_token":"***")"},
        MaskCase{"OtherKeysUntouched", kJson, R"({"my_access_token_id":"x","a":"access_token"})",
                 R"({"my_access_token_id":"x","a":"access_token"})"},
        MaskCase{"NotJsonAtAll", "text/plain", "access_token", "access_token"}),
    [](const auto& info) { return info.param.name; });

TEST(HttpLogFormatTest, ExchangeLinesHoldEverythingButTheSecrets) {
  HttpRequest request{"POST",
                      "http://host/device/p/v/register",
                      {{"Content-Type", "application/json"},
                       {"X-UserId", "user-7"},
                       {"x-api-key", "key-123"},
                       {"Authorization", "Bearer tok-456"}},
                      R"({"device_params": []})"};
  std::string line = formatRequestLog(request);
  EXPECT_THAT(line, HasSubstr("REQUEST: http://host/device/p/v/register"));
  EXPECT_THAT(line, HasSubstr("METHOD: POST"));
  EXPECT_THAT(line, HasSubstr("-> X-UserId: user-7"));
  EXPECT_THAT(line, HasSubstr("-> x-api-key: ***"));
  EXPECT_THAT(line, HasSubstr("-> Authorization: ***"));
  EXPECT_THAT(line, HasSubstr(R"({"device_params": []})"));
  EXPECT_THAT(line, Not(HasSubstr("key-123")));
  EXPECT_THAT(line, Not(HasSubstr("tok-456")));

  HttpResponse response{
      200, {{"Content-Type", "application/json"}}, R"({"access_token":"t-9"})", 22};
  std::string answer = formatResponseLog(request, response);
  EXPECT_THAT(answer, HasSubstr("RESPONSE: 200"));
  EXPECT_THAT(answer, Not(HasSubstr("t-9")));
}

}  // namespace
}  // namespace zentavo::client
