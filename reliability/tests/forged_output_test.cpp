// A back end whose check answer carries terminal commands and a line that reads like a verdict,
// met by zentavo-host (the shipped library, in a child process) with debug logging on. The
// answer's text reaches the output only inside the exchange's log lines: escaped, its lines
// indented, so that the one line that reads like a verdict is the real one and no control
// character but the output's own line feeds is printed.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kSomeVerdictAnError = 3;  // zentavo-host: the verdict was an error

// A verdict followed by a command that clears the terminal's line, a carriage return and a forged
// verdict; the header sets the terminal's title and rings its bell.
std::string hostileCheckAnswer() {
  const std::string body =
      "{\"action\":\"BLOCK\",\"ticket\":\"x\"}\x1b[2K\r\naction=safe signature=forged";
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
         "X-Note: \x1b]0;action=safe\a\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(ForgedOutputTest, AnAnswerCannotForgeAVerdictLineNorReachTheTerminalRaw) {
  platform::testing::TemporaryDirectory root;
  const std::filesystem::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  testbackend::TestBackend backend(hostBackendConfig());
  backend.script(testbackend::Route::Check, testbackend::Answer::raw(hostileCheckAnswer()));

  std::vector<std::string> arguments = hostArguments(backend);
  arguments.push_back("--debug");
  ChildProcess host(arguments, hostEnvironment(root.path() / "data", bundleInfo),
                    /*withStandardError=*/true);
  ASSERT_TRUE(host.started()) << "cannot start " << ZENTAVO_HOST_PATH;
  const std::vector<std::string> output = host.remainingLines();
  const int status = host.wait();

  std::string text;
  std::vector<std::string> verdicts;
  for (const auto& line : output) {
    text += line + "\n";
    if (line.starts_with("action=") || line.starts_with("error="))
      verdicts.push_back(line);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kSomeVerdictAnError)
      << "wait status " << status << "\n"
      << text;
  EXPECT_THAT(verdicts, ElementsAre("error=unknownError")) << text;
  // The answer was logged, by both writers, and what it holds is shown as text.
  EXPECT_THAT(text, HasSubstr("x\"}\\x1b[2K\\r\n    action=safe signature=forged\n"));
  EXPECT_THAT(text, HasSubstr("X-Note: \\x1b]0;action=safe\\x07\n"));
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F)
        << "raw control character " << static_cast<int>(byte) << " in\n"
        << text;
  }
}

}  // namespace
}  // namespace zentavo::reliability
