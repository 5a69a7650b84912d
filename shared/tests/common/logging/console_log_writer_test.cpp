/*
 * Checks how ConsoleLogWriter renders a line (time, a mark for each level, level name, tag and
 * text), first through formatLine with a fixed time and then through write with an injected clock
 * into a captured stream; also checks the letters of its time pattern. The fixture sets TZ to UTC
 * so that local-time formatting gives the same digits on any machine.
 */
#include "common/logging/console_log_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "zentavo/shared/testing/captured_stream.hpp"

namespace zentavo::core {
namespace {

using namespace std::chrono_literals;

// Pins the local time zone to UTC for the test and restores the previous one afterwards.
class ConsoleLogWriterTest : public ::testing::Test {
 protected:
  // Saves any previous TZ before overwriting it. tzset makes the C library reread the variable;
  // without it, local-time conversion could keep the old zone.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) {
      previousTz_ = tz;
    }
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    // Restores the saved value, or removes TZ when none was set, so later tests see the
    // environment as it was.
    if (previousTz_) {
      setenv("TZ", previousTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // 2023-12-14 09:41:57.123 UTC.
  static std::chrono::system_clock::time_point fixedTime() {
    return std::chrono::system_clock::time_point(1702546917s + 123ms);
  }

  std::optional<std::string> previousTz_;
};

struct LineCase {
  LogMessage message;
  std::string line;
};

TEST_F(ConsoleLogWriterTest, DefaultWriterPrintsTimeMarkTagAndText) {
  const std::optional<std::string> none;
  // A missing tag prints as app and WARNING is shortened to WARN. A failure follows the text in
  // parentheses, or takes the text's place when the text is missing, and with neither the word
  // null is printed.
  const std::vector<LineCase> cases = {
      {{LogLevel::VERBOSE, none, none, "v"}, "12-14 09:41:57.123 💜 VERBOSE/app: v"},
      {{LogLevel::DEBUG, none, none, "Dovra SDK init"},
       "12-14 09:41:57.123 💚 DEBUG/app: Dovra SDK init"},
      {{LogLevel::INFO, none, none, "i"}, "12-14 09:41:57.123 💙 INFO/app: i"},
      {{LogLevel::WARNING, none, none, "w"}, "12-14 09:41:57.123 💛 WARN/app: w"},
      {{LogLevel::ERROR, none, none, "e"}, "12-14 09:41:57.123 ❤️ ERROR/app: e"},
      {{LogLevel::ASSERT, none, none, "a"}, "12-14 09:41:57.123 💞 ASSERT/app: a"},
      {{LogLevel::DEBUG, "net", none, "t"}, "12-14 09:41:57.123 💚 DEBUG/net: t"},
      {{LogLevel::ERROR, none, "Boom", "t"}, "12-14 09:41:57.123 ❤️ ERROR/app: t (Boom)"},
      {{LogLevel::ERROR, none, "Boom", none}, "12-14 09:41:57.123 ❤️ ERROR/app: Boom"},
      {{LogLevel::INFO, none, none, none}, "12-14 09:41:57.123 💙 INFO/app: null"},
  };
  testing::CapturedStream out;
  auto writer = ConsoleLogWriter::makeDefault(out.file());
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(writer->formatLine(c.message, fixedTime()), c.line);
    expected.push_back(c.line);
  }

  ConsoleLogWriter::Settings settings;
  // The injected clock makes write use the same fixed time, so the lines it prints must equal the
  // formatLine results collected above.
  settings.clock = &fixedTime;
  ConsoleLogWriter clocked(settings, out.file());
  for (const auto& c : cases) {
    clocked.write(c.message);
  }
  EXPECT_EQ(out.lines(), expected);
}

TEST_F(ConsoleLogWriterTest, TimePatternLetters) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 3;
  local.tm_sec = 9;
  // The third argument of formatTime is the milliseconds: SSS pads 42 to 042 and a single S prints
  // it unpadded. Single letters drop zero padding for the other fields too, characters that are
  // not pattern letters pass through, and an empty pattern gives an empty string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MM-dd HH:mm:ss.SSS", "01-05 07:03:09.042"},
      {"yyyy-MM-dd", "2024-01-05"},
      {"yy/M/d H:m:s.S", "24/1/5 7:3:9.42"},
      {"[HH] at mm", "[07] at 03"},
      {"", ""},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(ConsoleLogWriter::formatTime(pattern, local, 42), expected) << pattern;
  }
}

}  // namespace
}  // namespace zentavo::core
