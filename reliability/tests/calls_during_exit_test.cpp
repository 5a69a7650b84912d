// A host application that goes on calling the shipped library while its process exits
// (zentavo-exit-caller, in a child process): a detached thread calls check, setUserId and
// initialize while main returns, and a static destructor calls initialize and check after the
// statics made during main are gone. Every run ends with main's status, and a sanitizer build
// reports nothing.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

constexpr int kRuns = 20;

TEST(CallsDuringExitTest, NoRunCrashesOrDrawsAReport) {
  platform::testing::TemporaryDirectory root;
  testbackend::TestBackend backend(hostBackendConfig());
  const std::vector<std::string> arguments = {ZENTAVO_EXIT_CALLER, backend.baseUrl(),
                                              backend.tokenUrl(), "client-1"};
  const std::vector<std::string> environment = {"ZENTAVO_API_KEY=key-1",
                                                "ZENTAVO_CLIENT_SECRET=secret-1"};
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto env = environment;
    env.push_back("ZENTAVO_DATA_DIR=" + (root.path() / std::to_string(run)).string());
    ChildProcess caller(arguments, env, /*withStandardError=*/true);
    ASSERT_TRUE(caller.started()) << "cannot start " << ZENTAVO_EXIT_CALLER;
    std::string text;
    for (const auto& line : caller.remainingLines())
      text += line + "\n";
    const int status = caller.wait();
    // A report comes last: the output's end says what went wrong.
    const std::string end = text.substr(text.size() - std::min<std::size_t>(text.size(), 8000));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                               << end;
    for (const char* report : {"Sanitizer", "runtime error"})
      ASSERT_EQ(text.find(report), std::string::npos) << end;
  }
}

}  // namespace
}  // namespace zentavo::reliability
