#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backend/client/token_info.hpp"
#include "view/quarv/register_device_request.hpp"
#include "zentavo/network-contract/backend/json/lenient_json.hpp"
#include "zentavo/network-contract/view/common/error_response.hpp"
#include "zentavo/network-contract/view/quarv/check_request.hpp"
#include "zentavo/network-contract/view/quarv/check_response.hpp"
#include "zentavo/network-contract/view/quarv/device_response.hpp"

namespace zentavo::client {
namespace {

// ---- Reading: what is accepted, and what it becomes ------------------------------------------

TEST(WireModelsReadTest, AcceptsLenientFormsSkipsUnknownKeysAndDefaults) {
  EXPECT_EQ(decodeJson<CheckResponse>("{action: BLOCK, ticket: t-1, extra: {x: [1, {y: z}]}}"),
            CheckResponse("BLOCK", "t-1"));
  EXPECT_EQ(decodeJson<CheckResponse>(R"({"ticket": 12345, "action": "SAFE"})"),
            CheckResponse("SAFE", "12345"));
  EXPECT_EQ(decodeJson<ErrorResponse>(R"({"error_code": "forbidden-user", "description": ""})"),
            ErrorResponse("forbidden-user", ""));
  EXPECT_EQ(decodeJson<ErrorResponse>("{error_code: not-in-the-list, description: why, at: 3}"),
            ErrorResponse("not-in-the-list", "why"));

  const DeviceResponse bare("dev-1", {});
  EXPECT_EQ(decodeJson<DeviceResponse>(R"({"application_bundle": "dev-1", "checks": []})"), bare);
  EXPECT_EQ(decodeJson<DeviceResponse>(
                R"({"application_bundle": "dev-1", "checks": [], "configuration": {}})"),
            bare);
  EXPECT_EQ(decodeJson<DeviceResponse>(
                "{application_bundle: dev-1, checks: [], configuration: {periodic_interval: "
                "900000, mode: fast}}"),
            DeviceResponse("dev-1", {}, {{"periodic_interval", "900000"}, {"mode", "fast"}}));

  EXPECT_EQ(decodeJson<DeviceResponse>(R"({
      "application_bundle": "dev-2",
      "checks": [
        {"check_type": "JAILBREAK_SANDBOX"},
        {"check_type": "NOT_A_CHECK_TYPE", "os_version": null, "configuration": {"a": "1"}},
        {"check_type": "TRANSPORT_VPN", "os_version": {"min_version": null, "max_version": 17}},
        {"check_type": "OTHER", "os_version": {"min_version": null, "max_version": null}}
      ]})"),
            DeviceResponse("dev-2", {DeviceCheck("JAILBREAK_SANDBOX"),
                                     DeviceCheck("NOT_A_CHECK_TYPE", {{"a", "1"}}),
                                     DeviceCheck("TRANSPORT_VPN", {}, OsVersionRange({}, 17)),
                                     DeviceCheck("OTHER", {}, OsVersionRange({}, {}))}));

  EXPECT_EQ(decodeJson<KeyValue>(R"({"k": "a", "v": null})"), KeyValue("a", std::nullopt));
  EXPECT_EQ(decodeJson<CheckResult>(
                "{check_type: A, status: OK, duration_ms: -3, triggered_by: USER, error: null}"),
            CheckResult("A", "OK", -3, "USER"));
  EXPECT_EQ(decodeJson<CheckResult>(
                R"({"check_type": "A", "status": "OK", "duration_ms": 2147483647,
                    "triggered_by": "USER", "error": ""})"),
            CheckResult("A", "OK", 2147483647, "USER", ""));
  EXPECT_EQ(decodeJson<TokenInfo>(
                R"({"access_token": "abc", "expires_in": 3600, "token_type": "Bearer"})"),
            TokenInfo("abc", 3600, std::nullopt, "Bearer"));
  EXPECT_EQ(decodeJson<TokenInfo>(R"({"access_token": "abc", "expires_in": 1,
                                      "refresh_token": "r", "token_type": "Bearer"})"),
            TokenInfo("abc", 1, "r", "Bearer"));
}

// A text member takes an unquoted value or a number exactly as written; configuration maps keep
// the order of their members, a repeated key keeping its first position and its last value.
TEST(WireModelsReadTest, TextsAreVerbatimAndMapsKeepTheirOrder) {
  const struct {
    const char* written;
    const char* text;
  } tickets[] = {
      {"1.50", "1.50"},
      {"1e3", "1e3"},
      {"1E+03", "1E+03"},
      {"-0", "-0"},
      {"-0.0", "-0.0"},
      {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1e-400", "1e-400"},
      {"007", "007"},
      {"true", "true"},
      {"t-1.50", "t-1.50"},
      {R"("1.50")", "1.50"},
  };
  for (const auto& t : tickets) {
    EXPECT_EQ(decodeJson<CheckResponse>(std::string("{action: SAFE, ticket: ") + t.written + "}"),
              CheckResponse("SAFE", t.text))
        << t.written;
  }

  using Entries = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* written;
    Entries entries;
  } maps[] = {
      {R"({"z": "1", "a": "2"})", {{"z", "1"}, {"a", "2"}}},
      {"{periodic_interval: 60000.0, b: 1e3, a: -0}",
       {{"periodic_interval", "60000.0"}, {"b", "1e3"}, {"a", "-0"}}},
      {"{k: 1, j: 2, k: 3}", {{"k", "3"}, {"j", "2"}}},
      {R"({"b": true, "a": "x", "b": 2.50, "c": null_})",
       {{"b", "2.50"}, {"a", "x"}, {"c", "null_"}}},
      {"{}", {}},
  };
  for (const auto& m : maps) {
    const auto response = decodeJson<DeviceResponse>(
        std::string("{application_bundle: d, checks: [{check_type: A, configuration: ") +
        m.written + "}], configuration: " + m.written + "}");
    const Entries app(response.configuration().begin(), response.configuration().end());
    EXPECT_EQ(app, m.entries) << m.written;
    ASSERT_EQ(response.checks().size(), 1u);
    const Entries own(response.checks()[0].configuration().begin(),
                      response.checks()[0].configuration().end());
    EXPECT_EQ(own, m.entries) << m.written;
  }
}

// Number members keep their number rules: only a whole number within 32 bits, as written.
TEST(WireModelsReadTest, NumberMembersTakeOnlyWholeNumbersWithin32Bits) {
  const std::string before = "{check_type: A, status: OK, triggered_by: USER, duration_ms: ";
  EXPECT_EQ(decodeJson<CheckResult>(before + "-0}").durationMs(), 0);
  EXPECT_EQ(decodeJson<CheckResult>(before + "-2147483648}").durationMs(), -2147483648);
  for (const char* refused :
       {"1.0", "1e3", "2147483648", "123456789012345678901234567890", "\"5\"", "true"}) {
    EXPECT_THROW(decodeJson<CheckResult>(before + refused + "}"), JsonDecodingError) << refused;
  }
}

// ---- Reading: what is refused, and how the error names it ------------------------------------

using Decoder = void (*)(std::string_view);

template <class T>
void decodeOnly(std::string_view body) {
  (void)decodeJson<T>(body);
}

struct WireRejectCase {
  std::string label;
  Decoder decode;
  std::string body;
  std::string message;  // part of the error's text

  friend void PrintTo(const WireRejectCase& c, std::ostream* out) { *out << c.label; }
};

class WireModelsRejectTest : public testing::TestWithParam<WireRejectCase> {};

TEST_P(WireModelsRejectTest, RefusesWithClearMessage) {
  const WireRejectCase& c = GetParam();
  try {
    c.decode(c.body);
    ADD_FAILURE() << c.label << ": was read";
  } catch (const JsonDecodingError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
        << c.label << ": " << e.what();
  }
}

constexpr const char* kOk = R"("check_type": "A", "status": "OK", "triggered_by": "USER")";

INSTANTIATE_TEST_SUITE_P(
    Cases, WireModelsRejectTest,
    testing::Values(
        WireRejectCase{"empty body", decodeOnly<CheckResponse>, "", "Invalid JSON at offset 0"},
        WireRejectCase{"malformed", decodeOnly<CheckResponse>, "{action: BLOCK", "Invalid JSON"},
        WireRejectCase{"not an object", decodeOnly<CheckResponse>, "[]",
                       "com.tandrel.view.quarv.CheckResponse: expected an object, got an array"},
        WireRejectCase{
            "ticket missing", decodeOnly<CheckResponse>, "{action: BLOCK}",
            "com.tandrel.view.quarv.CheckResponse: required member \"ticket\" is missing"},
        WireRejectCase{"ticket null", decodeOnly<CheckResponse>, "{action: BLOCK, ticket: null}",
                       "member \"ticket\" must not be null"},
        WireRejectCase{"ticket object", decodeOnly<CheckResponse>, "{action: BLOCK, ticket: {}}",
                       "member \"ticket\" must be a text, got an object"},
        WireRejectCase{"action list", decodeOnly<CheckResponse>, "{action: [], ticket: t}",
                       "member \"action\" must be a text, got an array"},
        WireRejectCase{"description missing", decodeOnly<ErrorResponse>, "{error_code: unknown}",
                       "com.tandrel.view.common.ErrorResponse: required member \"description\""},
        WireRejectCase{"error code null", decodeOnly<ErrorResponse>,
                       "{error_code: null, description: d}", "\"error_code\" must not be null"},
        WireRejectCase{"checks missing", decodeOnly<DeviceResponse>, "{application_bundle: d}",
                       "required member \"checks\" is missing"},
        WireRejectCase{"bundle missing", decodeOnly<DeviceResponse>, "{checks: []}",
                       "required member \"application_bundle\" is missing"},
        WireRejectCase{"checks object", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: {}}", "\"checks\" must be an array"},
        WireRejectCase{"configuration null", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: [], configuration: null}",
                       "\"configuration\" must not be null"},
        WireRejectCase{"configuration list", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: [], configuration: []}",
                       "\"configuration\" must be an object of texts"},
        WireRejectCase{"configuration value null", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: [], configuration: {a: null}}",
                       "entry \"a\" must be a text, got null"},
        WireRejectCase{"check type missing", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: [{configuration: {}}]}",
                       "\"checks\" element 0 is invalid: com.tandrel.view.quarv.DeviceCheck: "
                       "required member \"check_type\" is missing"},
        WireRejectCase{"range lacks max", decodeOnly<DeviceResponse>,
                       "{application_bundle: d, checks: [{check_type: A}, {check_type: B, "
                       "os_version: {min_version: 1}}]}",
                       "element 1 is invalid: com.tandrel.view.quarv.DeviceCheck: member "
                       "\"os_version\" is invalid: com.tandrel.view.quarv.OsVersionRange: required "
                       "member \"max_version\" is missing"},
        WireRejectCase{"range lacks min", decodeOnly<OsVersionRange>, "{max_version: 3}",
                       "required member \"min_version\" is missing"},
        WireRejectCase{"bound quoted", decodeOnly<OsVersionRange>,
                       R"({"min_version": "5", "max_version": null})",
                       "\"min_version\" must be a 32-bit integer, got a text"},
        WireRejectCase{"bound fractional", decodeOnly<OsVersionRange>,
                       "{min_version: 5.5, max_version: null}",
                       "\"min_version\" must be a 32-bit integer, got a number with a fraction"},
        WireRejectCase{"bound too big", decodeOnly<OsVersionRange>,
                       "{min_version: null, max_version: 2147483648}",
                       "\"max_version\" must be a 32-bit integer, got an integer beyond 32 bits"},
        WireRejectCase{"bound too small", decodeOnly<OsVersionRange>,
                       "{min_version: -2147483649, max_version: null}", "beyond 32 bits"},
        WireRejectCase{"duration missing", decodeOnly<CheckResult>, std::string("{") + kOk + "}",
                       "com.tandrel.view.quarv.CheckResult: required member \"duration_ms\""},
        WireRejectCase{"duration Boolean", decodeOnly<CheckResult>,
                       std::string("{") + kOk + ", \"duration_ms\": true}",
                       "\"duration_ms\" must be a 32-bit integer, got a Boolean"},
        WireRejectCase{"value missing", decodeOnly<KeyValue>, "{k: a}",
                       "com.tandrel.view.quarv.KeyValue: required member \"v\" is missing"},
        WireRejectCase{"key null", decodeOnly<KeyValue>, "{k: null, v: b}",
                       "\"k\" must not be null"},
        WireRejectCase{"params element not an object", decodeOnly<RegisterDeviceRequest>,
                       "{device_params: [a]}",
                       "\"device_params\" element 0 is invalid: com.tandrel.view.quarv.KeyValue: "
                       "expected an object, got a text"},
        WireRejectCase{"checks null", decodeOnly<CheckRequest>, "{checks: null}",
                       "\"checks\" must not be null"},
        WireRejectCase{"expires_in missing", decodeOnly<TokenInfo>,
                       "{access_token: a, token_type: Bearer}",
                       "com.tandrel.backend.client.TokenInfo: required member \"expires_in\""},
        WireRejectCase{"token_type missing", decodeOnly<TokenInfo>,
                       "{access_token: a, expires_in: 1}", "required member \"token_type\""}),
    [](const testing::TestParamInfo<WireRejectCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Shape errors name the model and member only: a value (which may be a secret) never appears.
TEST(WireModelsReadTest, ErrorsDoNotQuoteValues) {
  try {
    (void)decodeJson<TokenInfo>(
        R"({"access_token": "s3cr3t", "expires_in": "s3cr3t", "token_type": "Bearer"})");
    ADD_FAILURE() << "was read";
  } catch (const JsonDecodingError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
    EXPECT_FALSE(e.offset().has_value());
  }
}

// ---- Writing: member order and omissions; what is written reads back the same ---------------

struct WriteCase {
  std::string label;
  std::function<nlohmann::ordered_json()> write;
  std::string expected;  // compact
  std::function<bool()> readsBack;
};

template <class T>
WriteCase writeCase(std::string label, const T& model, std::string expected) {
  return WriteCase{std::move(label), [model] { return model.toJson(); }, std::move(expected),
                   [model] { return decodeJson<T>(writeJson(model.toJson())) == model; }};
}

TEST(WireModelsWriteTest, WritesMembersInFieldOrderAndLeavesOutDefaults) {
  const WriteCase cases[] = {
      writeCase("result without error", CheckResult("JAILBREAK_SANDBOX", "OK", 12, "USER"),
                R"({"check_type":"JAILBREAK_SANDBOX","status":"OK","duration_ms":12,)"
                R"("triggered_by":"USER"})"),
      writeCase("result with empty error", CheckResult("A", "NOT_OK", 0, "INIT", ""),
                R"({"check_type":"A","status":"NOT_OK","duration_ms":0,"triggered_by":"INIT",)"
                R"("error":""})"),
      writeCase("key value null", KeyValue("model", std::nullopt), R"({"k":"model","v":null})"),
      writeCase("register empty", RegisterDeviceRequest({}), R"({"device_params":[]})"),
      writeCase("register", RegisterDeviceRequest({KeyValue("b", "2"), KeyValue("a", "1")}),
                R"({"device_params":[{"k":"b","v":"2"},{"k":"a","v":"1"}]})"),
      writeCase("check request empty", CheckRequest({}), R"({"checks":[]})"),
      writeCase("check request",
                CheckRequest({CheckResult("A", "OK", 1, "USER", "e"),
                              CheckResult("B", "OK", 2, "PERIODIC")}),
                R"({"checks":[{"check_type":"A","status":"OK","duration_ms":1,)"
                R"("triggered_by":"USER","error":"e"},{"check_type":"B","status":"OK",)"
                R"("duration_ms":2,"triggered_by":"PERIODIC"}]})"),
      writeCase("device check bare", DeviceCheck("A"), R"({"check_type":"A"})"),
      writeCase("device check full", DeviceCheck("A", {{"k", "v"}}, OsVersionRange(13, {})),
                R"({"check_type":"A","configuration":{"k":"v"},)"
                R"("os_version":{"min_version":13,"max_version":null}})"),
      writeCase("device response bare", DeviceResponse("d", {}),
                R"({"application_bundle":"d","checks":[]})"),
      writeCase("device response", DeviceResponse("d", {DeviceCheck("A")}, {{"x", "1"}}),
                R"({"application_bundle":"d","checks":[{"check_type":"A"}],)"
                R"("configuration":{"x":"1"}})"),
      writeCase("check response", CheckResponse("SAFE", "t"), R"({"action":"SAFE","ticket":"t"})"),
      writeCase("error response", ErrorResponse("error-503", ""),
                R"({"error_code":"error-503","description":""})"),
      writeCase("token without refresh", TokenInfo("a", 60, std::nullopt, "Bearer"),
                R"({"access_token":"a","expires_in":60,"token_type":"Bearer"})"),
      writeCase(
          "token with refresh", TokenInfo("a", 60, "r", "Bearer"),
          R"({"access_token":"a","expires_in":60,"refresh_token":"r","token_type":"Bearer"})"),
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.write().dump(), c.expected) << c.label;
    EXPECT_TRUE(c.readsBack()) << c.label;
  }
}

// ---- Records: text form, copy, equality and hash ---------------------------------------------

TEST(WireModelsRecordTest, TextForms) {
  const std::pair<std::string, std::string> cases[] = {
      {ErrorResponse("forbidden-user", "no key").toString(),
       "ErrorResponse(errorCode=forbidden-user, description=no key)"},
      {CheckResult("A", "OK", 5, "USER").toString(),
       "CheckResult(checkType=A, status=OK, durationMs=5, triggeredBy=USER, error=null)"},
      {KeyValue("k", std::nullopt).toString(), "KeyValue(key=k, value=null)"},
      {DeviceResponse("d", {DeviceCheck("A", {{"a", "1"}, {"b", "2"}}, OsVersionRange({}, 17))})
           .toString(),
       "DeviceResponse(applicationBundle=d, checks=[DeviceCheck(checkType=A, configuration={a=1, "
       "b=2}, osVersion=OsVersionRange(minVersion=null, maxVersion=17))], configuration={})"},
      {CheckRequest({}).toString(), "CheckRequest(checks=[])"},
      {CheckResponse("BLOCK", "t").toString(), "CheckResponse(action=BLOCK, ticket=t)"},
      {TokenInfo("tok", 60, "ref", "Bearer").toString(),
       "TokenInfo(accessToken=***, expiresIn=60, refreshToken=***, tokenType=Bearer)"},
      {TokenInfo("tok", 60, std::nullopt, "Bearer").toString(),
       "TokenInfo(accessToken=***, expiresIn=60, refreshToken=null, tokenType=Bearer)"},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual, expected);
}

TEST(WireModelsRecordTest, CopyReplacesOnlyTheGivenFields) {
  const CheckResult result("A", "OK", 5, "USER", "boom");
  EXPECT_EQ(result.copy({}), result);
  EXPECT_EQ(result.copy({.durationMs = 9}), CheckResult("A", "OK", 9, "USER", "boom"));
  EXPECT_EQ(result.copy({.status = "NOT_OK", .error = std::optional<std::string>()}),
            CheckResult("A", "NOT_OK", 5, "USER"));

  const DeviceCheck check("A", {}, OsVersionRange(1, 2));
  EXPECT_EQ(check.copy({.osVersion = std::optional<OsVersionRange>()}), DeviceCheck("A"));
  EXPECT_EQ(OsVersionRange(1, 2).copy({.maxVersion = std::optional<std::int32_t>()}),
            OsVersionRange(1, {}));
  EXPECT_EQ(TokenInfo("a", 1, "r", "t").copy({.refreshToken = std::optional<std::string>()}),
            TokenInfo("a", 1, std::nullopt, "t"));
}

TEST(WireModelsRecordTest, EqualityAndHashAreFieldWise) {
  // Built separately, equal; a null error differs from an empty one.
  std::unordered_set<CheckResult> results = {CheckResult("A", "OK", 5, "USER"),
                                             CheckResult("A", "OK", 5, "USER", ""),
                                             CheckResult("A", "OK", 5, "USER")};
  EXPECT_EQ(results.size(), 2u);
  EXPECT_TRUE(results.contains(CheckResult("A", "OK", 5, "USER")));

  const DeviceResponse a("d", {DeviceCheck("A", {{"k", "v"}}, OsVersionRange(1, {}))});
  const DeviceResponse b("d", {DeviceCheck("A", {{"k", "v"}}, OsVersionRange(1, {}))});
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<DeviceResponse>{}(a), std::hash<DeviceResponse>{}(b));
  EXPECT_NE(a, b.copy({.configuration = TextMap{{"k", "v"}}}));
  EXPECT_NE(OsVersionRange(1, {}), OsVersionRange({}, 1));
}

}  // namespace
}  // namespace zentavo::client
