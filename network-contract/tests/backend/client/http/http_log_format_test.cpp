#include "backend/client/http/http_log_format.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentavo::client {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct MaskCase {
  std::string name;
  std::string body;
  std::string masked;
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class MaskBodyTest : public ::testing::TestWithParam<MaskCase> {};

// Whatever the Content-Type says: the body is read both as a form and as JSON.
TEST_P(MaskBodyTest, MasksSecretsOnly) {
  EXPECT_EQ(maskBody(GetParam().body), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MaskBodyTest,
    ::testing::Values(
        MaskCase{"Form", "grant_type=client_credentials&client_id=id&client_secret=s%20x",
                 "grant_type=client_credentials&client_id=id&client_secret=***"},
        MaskCase{"FormEmptySecret", "client_secret=&a=b", "client_secret=***&a=b"},
        MaskCase{"FormTokenAnswer", "access_token=t1&token_type=bearer&refresh_token=r1",
                 "access_token=***&token_type=bearer&refresh_token=***"},
        MaskCase{"FormEncodedName", "client%5fsecret=s&access%5Ftoken=t&x+y=z",
                 "client%5fsecret=***&access%5Ftoken=***&x+y=z"},
        MaskCase{"TokenAnswer", R"({"access_token":"abc\"d","expires_in":1,"refresh_token": "r"})",
                 R"({"access_token":"***","expires_in":1,"refresh_token": "***"})"},
        MaskCase{"EscapedName", R"({"access\u005ftoken":"abc","refresh\u005Ftoken":"r"})",
                 R"({"access\u005ftoken":"***","refresh\u005Ftoken":"***"})"},
        MaskCase{"ClientSecretMember", R"({"client_secret" : 42})", R"({"client_secret" : "***"})"},
        MaskCase{"NestedValue", R"({"access_token":{"v":"abc","w":[1,"}"]},"n":1})",
                 R"({"access_token":"***","n":1})"},
        MaskCase{"LenientTokenAnswer", "{access_token: abc, expires_in: 1}",
                 R"({access_token: "***", expires_in: 1})"},
        MaskCase{"Truncated", R"({"access_token":"abcdef)", R"({"access_token":"***")"},
        MaskCase{"OtherKeysUntouched", R"({"my_access_token_id":"x","a":"access_token"})",
                 R"({"my_access_token_id":"x","a":"access_token"})"},
        MaskCase{"NotJsonAtAll", "access_token", "access_token"}),
    [](const auto& info) { return info.param.name; });

// The transport writes a percent-encoded byte with upper or lower case digits as its release
// chooses; both are the same URL.
std::string withLowerCaseEscapes(std::string url) {
  for (std::size_t i = 0; i + 2 < url.size(); ++i) {
    if (url[i] != '%')
      continue;
    for (std::size_t j = i + 1; j <= i + 2; ++j) {
      if (url[j] >= 'A' && url[j] <= 'F')
        url[j] = static_cast<char>(url[j] - 'A' + 'a');
    }
  }
  return url;
}

TEST(HttpLogFormatTest, UrlsKeepEverythingButThePassword) {
  // As the transport's URL parser reads each text.
  const std::pair<std::string, std::string> cases[] = {
      {"http://user:pa55@host:8080/device/p/v/check", "http://user:***@host:8080/device/p/v/check"},
      {"http://user@host/x", "http://user@host/x"},
      {"http://host/x?u=a:b@c", "http://host/x?u=a:b@c"},
      {"http://u:@host/", "http://u:***@host/"},
      {"http://:pa55@host/", "http://:***@host/"},
      // Without a scheme the transport takes "http://" for granted.
      {"user:pa55@127.0.0.1:8080/api", "http://user:***@127.0.0.1:8080/api"},
      {"user:pa55@host", "http://user:***@host/"},
      {"127.0.0.1:8080/api", "http://127.0.0.1:8080/api"},
      {"host:8080/a:b@c", "http://host:8080/a:b@c"},
      // "http:" without slashes is the user name of a guessed "http://".
      {"http:user:pa55@host/x", "http://http:***@host/x"},
      // The separator percent-encoded, in either case, with or without a scheme.
      {"http://user%3Apa55@host/x", "http://user%3a***@host/x"},
      {"user%3apa55@host:1/x", "http://user%3a***@host:1/x"},
      {"http://us%3Aer:pa55@host/", "http://us%3a***@host/"},
      // One to three slashes after the scheme, a scheme in any case, no path.
      {"http:/user:pa55@host/x", "http://user:***@host/x"},
      {"HTTPS:///user:pa55@host", "https://user:***@host/"},
      {"http://user:pa55@host?q#f", "http://user:***@host/?q#f"},
      {"http://user:pa55@[::1]:80/", "http://user:***@[::1]:80/"},
      {"", ""},
      // Texts that the parser refuses: nothing up to their last "@".
      {"not a url", "not a url"},
      {"https://user:p@ss:w@host/a?b=c@d", "(URL that cannot be parsed)@d"},
      {"http://u:pa55/d@127.0.0.1:8080/x", "(URL that cannot be parsed)@127.0.0.1:8080/x"},
      {"http://u:pa55?d@127.0.0.1:8080", "(URL that cannot be parsed)@127.0.0.1:8080"},
      {"http://u:pa55#d@127.0.0.1:8080", "(URL that cannot be parsed)@127.0.0.1:8080"},
      {" http://u:pa55@host/x", "(URL that cannot be parsed)@host/x"},
      {"\"http://u:pa55@host/x\"", "(URL that cannot be parsed)@host/x\""},
      {"\xEF\xBB\xBFhttp://u:pa55@host/x", "(URL that cannot be parsed)@host/x"},
      {"<http://u:pa55@host/x>", "(URL that cannot be parsed)@host/x>"},
      {std::string("http://u:pa55@host/x\0y", 22),
       "(URL that cannot be parsed)@host/x" + std::string("\0y", 2)},
  };
  for (const auto& [url, logged] : cases)
    EXPECT_EQ(withLowerCaseEscapes(urlForLog(url)), withLowerCaseEscapes(logged)) << url;

  HttpRequest request{"POST", "http://u:secret-pw@host/oauth/token", {}, ""};
  EXPECT_THAT(formatRequestLog(request), Not(HasSubstr("secret-pw")));
  EXPECT_THAT(formatResponseLog(request, HttpResponse{200, {}, "", 0}),
              Not(HasSubstr("secret-pw")));
  EXPECT_THAT(formatFailureLog(request, "boom"), Not(HasSubstr("secret-pw")));
}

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

  // A token answer whose Content-Type lies about its body is masked all the same.
  for (const char* type : {"application/json", "application/x-www-form-urlencoded", "text/plain"}) {
    HttpResponse response{200, {{"Content-Type", type}}, R"({"access_token":"t-9"})", 22};
    std::string answer = formatResponseLog(request, response);
    EXPECT_THAT(answer, HasSubstr("RESPONSE: 200"));
    EXPECT_THAT(answer, Not(HasSubstr("t-9"))) << type;
  }
}

}  // namespace
}  // namespace zentavo::client
