// A host application (zentavo-host, on the shipped library, in a child process) that returns from
// main while its check request is still held by the back end. The process ends at once with the
// host's time-out status: exit neither waits for the request in flight nor lets the worker that
// sends it touch objects that exit destroys, so a sanitizer build reports nothing.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kTimedOut = 1;  // zentavo-host: fewer verdicts than asked within --timeout-s

TEST(ExitDuringPassTest, ReturningFromMainWithARequestInFlightEndsCleanly) {
  platform::testing::TemporaryDirectory root;
  const std::filesystem::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);

  testbackend::TestBackend backend(hostBackendConfig());
  // Held far beyond the host's time-out and the SDK's own request limit; released only when
  // the back end stops at the end of the test.
  backend.script(testbackend::Route::Check,
                 testbackend::Answer::json(200, R"({"action":"SAFE","ticket":"t-1"})")
                     .withDelay(std::chrono::hours(1)));

  ChildProcess host(hostArguments(backend, "5"), hostEnvironment(root.path() / "data", bundleInfo),
                    /*withStandardError=*/true);
  ASSERT_TRUE(host.started()) << "cannot start " << ZENTAVO_HOST_PATH;
  const std::vector<std::string> output = host.remainingLines();
  const int status = host.wait();

  std::string text;
  for (const auto& line : output)
    text += line + "\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kTimedOut)
      << "wait status " << status << "\n"
      << text;
  EXPECT_THAT(text, HasSubstr("zentavo-host: 0 of 1 verdicts within 5 s"));
  EXPECT_THAT(text, Not(HasSubstr("Sanitizer")));
  EXPECT_THAT(text, Not(HasSubstr("runtime error")));
  // The host gave up while its check was in flight, not before sending it.
  EXPECT_EQ(backend.count(testbackend::Route::Check), 1U);
}

}  // namespace
}  // namespace zentavo::reliability
