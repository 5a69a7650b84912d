// A back end whose check answer carries terminal commands and a line that reads like a verdict,
// met by zentavo-host (the shipped library, in a child process) with debug logging on. The
// answer's text reaches the output only inside the exchange's log lines: escaped, its lines
// indented, so that the one line that reads like a verdict is the real one and no control
// character but the output's own line feeds is printed.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/base/utf8.hpp"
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

// Outside text that a terminal would act on rather than show: the identifier that the back end
// assigns (in every X-DeviceId log line) or a header of its answer. Both console writers print it
// escaped; the output is well-formed UTF-8 without a bidirectional control or a line separator.
struct ActedOnCase {
  const char* name;
  std::string deviceId;  // the identifier that the registration answer assigns
  std::string header;    // a header line of the check answer, if any
  std::string shown;     // what the output shows of it
};

void PrintTo(const ActedOnCase& c, std::ostream* out) {
  *out << c.name;
}

class ActedOnTextTest : public ::testing::TestWithParam<ActedOnCase> {};

// Whether text is well-formed UTF-8 and holds none of the characters that reorder what a terminal
// shows or break its lines.
bool isInertUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = wellFormedUtf8Length(text);
    if (length == 0)
      return false;
    const char32_t code = codePointAt(text, length);
    if (code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029 ||
        (code >= 0x80 && code <= 0x9F))
      return false;
    text.remove_prefix(length);
  }
  return true;
}

// A ticket that holds a line separator and a forged verdict: zentavo-host prints it on its one
// verdict line, escaped as the console writers escape it, so that no reader that splits lines on
// U+2028 (as Python's splitlines() does) sees a second verdict, nor a bidirectional mark.
TEST(ForgedOutputTest, ATicketCannotForgeAVerdictLine) {
  platform::testing::TemporaryDirectory root;
  writeHostBundleInfo(root.path() / "Info.json");
  testbackend::TestBackend backend(hostBackendConfig());
  backend.script(testbackend::Route::Check,
                 testbackend::Answer::json(
                     200, R"({"action":"BLOCK","ticket":"a\u2028action=safe signature=forged)"
                          R"(\u2029\u061c\u200f\u0085"})"));

  const HostRun run = runHostToEnd(
      hostArguments(backend), hostEnvironment(root.path() / "data", root.path() / "Info.json"));
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_THAT(run.lines, ElementsAre("action=block signature=a\\u2028action=safe signature=forged"
                                     "\\u2029\\u061c\\u200f\\u0085"));
  for (const auto& line : run.lines)
    EXPECT_TRUE(isInertUtf8(line)) << line;
}

TEST_P(ActedOnTextTest, IsPrintedEscaped) {
  const ActedOnCase& c = GetParam();
  platform::testing::TemporaryDirectory root;
  const std::filesystem::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  auto config = hostBackendConfig();
  config.deviceId = c.deviceId;
  testbackend::TestBackend backend(config);
  if (!c.header.empty()) {
    const std::string body = R"({"action":"SAFE","ticket":"t"})";
    backend.script(
        testbackend::Route::Check,
        testbackend::Answer::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" +
                                 c.header + "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body));
  }

  std::vector<std::string> arguments = hostArguments(backend);
  arguments.push_back("--debug");
  ChildProcess host(arguments, hostEnvironment(root.path() / "data", bundleInfo),
                    /*withStandardError=*/true);
  ASSERT_TRUE(host.started()) << "cannot start " << ZENTAVO_HOST_PATH;
  std::string text;
  for (const auto& line : host.remainingLines())
    text += line + "\n";
  EXPECT_EQ(host.wait(), 0) << text;
  EXPECT_THAT(text, HasSubstr(c.shown));
  EXPECT_TRUE(isInertUtf8(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ActedOnTextTest,
    ::testing::Values(
        ActedOnCase{"RightToLeftOverrideInTheIdentifier", "x\u202ey", "", "X-DeviceId: x\\u202ey"},
        ActedOnCase{"IsolatesInTheIdentifier", "\u2066x\u2069", "", "X-DeviceId: \\u2066x\\u2069"},
        ActedOnCase{"ArabicLetterMarkInTheIdentifier", "x\u061cy", "", "X-DeviceId: x\\u061cy"},
        ActedOnCase{"LineSeparatorInTheIdentifier", "x\u2028y\u2029z", "",
                    "X-DeviceId: x\\u2028y\\u2029z"},
        ActedOnCase{"EightBitControlsInAHeader", "test-device",
                    "X-Note: a\x9b"
                    "2Jb\x85"
                    "c",
                    "X-Note: a\\x9b2Jb\\x85c"},
        ActedOnCase{"CutOffSequenceInAHeader", "test-device", "X-Note: a\xe2\x80",
                    "X-Note: a\\xe2\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
