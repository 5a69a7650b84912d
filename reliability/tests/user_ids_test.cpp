// User identifiers that a host may hand the SDK, met by zentavo-host on the shipped library: one
// made only of blanks still reaches the back end as "X-UserId" (with the empty value, which is
// what HTTP makes of blanks), and one holding a control character or longer than 4096 bytes is
// refused by setUserId: no "X-UserId" is sent, and registration and checks go on.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/child_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;

struct UserIdCase {
  const char* name;
  std::string userId;
  // The value of "X-UserId" on the check call; nothing: no such header.
  std::optional<std::string> sent;
};

void PrintTo(const UserIdCase& c, std::ostream* out) {
  *out << c.name;
}

const UserIdCase kUserIdCases[] = {
    {"OneBlank", " ", ""},
    {"BlanksAndTabs", " \t  ", ""},
    {"LineBreak", "user\r\nX-Forged: 1", std::nullopt},
    {"Escape", "user\x1B[2J", std::nullopt},
    {"Delete", "user\x7F", std::nullopt},
    {"TabInside", "user\t7", "user\t7"},
    {"AtTheBound", std::string(4096, 'u'), std::string(4096, 'u')},
    {"OverTheBound", std::string(9000, 'u'), std::nullopt},
};

class UserIdsTest : public ::testing::TestWithParam<UserIdCase> {};

TEST_P(UserIdsTest, TheBackEndGetsWhatHttpCanCarryAndTheCheckIsAnswered) {
  const UserIdCase& c = GetParam();
  platform::testing::TemporaryDirectory root;
  const fs::path bundleInfo = root.path() / "Info.json";
  std::ofstream(bundleInfo) << R"({"CFBundleIdentifier": "com.example.host", )"
                               R"("CFBundleShortVersionString": "1.0", "CFBundleVersion": "7"})";

  testbackend::BackendConfig config;
  config.apiKey = "key-1";
  config.checks = {"JAILBREAK_SANDBOX"};
  testbackend::TestBackend backend(config);

  ChildProcess host({ZENTAVO_HOST_PATH, "--base-url", backend.baseUrl(), "--api-key", "key-1",
                     "--user-id", c.userId, "--timeout-s", "60"},
                    {"ZENTAVO_DATA_DIR=" + (root.path() / "data").string(),
                     "ZENTAVO_BUNDLE_INFO=" + bundleInfo.string()});
  ASSERT_TRUE(host.started()) << "cannot start " << ZENTAVO_HOST_PATH;
  EXPECT_THAT(host.remainingLines(), ::testing::ElementsAre(::testing::StartsWith("action=safe ")));
  const int status = host.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  const auto checks = backend.requests(Route::Check);
  ASSERT_FALSE(checks.empty());
  // The identifier is set just after initialize; the last check call surely carries it.
  EXPECT_EQ(checks.back().header("X-UserId"), c.sent);
  if (!c.sent) {
    for (const auto& request : backend.requests()) {
      EXPECT_THAT(request.headerNames(), ::testing::Not(::testing::Contains("X-UserId")));
      EXPECT_THAT(request.headerNames(), ::testing::Not(::testing::Contains("X-Forged")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(UserIds, UserIdsTest, ::testing::ValuesIn(kUserIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
