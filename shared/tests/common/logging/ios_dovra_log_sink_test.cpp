/*
 * Checks IosDovraLogSink's one-line format (the level in brackets, a colon, then the text) written
 * to a captured stream, and that the sink accepts messages of each level.
 */
#include "common/logging/ios_dovra_log_sink.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zentavo/shared/testing/captured_stream.hpp"

namespace zentavo::core {
namespace {

struct SinkLineCase {
  LogMessage message;
  std::string line;
};

TEST(IosDovraLogSinkTest, PrintsOneLinePerMessage) {
  const std::optional<std::string> none;
  // ASSERT is printed under ERROR. A missing text with no failure prints null, while an empty text
  // leaves nothing after the colon.
  const std::vector<SinkLineCase> cases = {
      {{LogLevel::VERBOSE, none, none, "v"}, "[VERBOSE]: v"},
      {{LogLevel::DEBUG, none, none, "Dovra SDK init"}, "[DEBUG]: Dovra SDK init"},
      {{LogLevel::INFO, none, none, "Received [3] from server!"},
       "[INFO]: Received [3] from server!"},
      {{LogLevel::WARNING, none, none, "w"}, "[WARNING]: w"},
      {{LogLevel::ERROR, none, none, "e"}, "[ERROR]: e"},
      {{LogLevel::ASSERT, none, none, "a"}, "[ERROR]: a"},
      // The text wins over the failure; the failure stands in for a missing text.
      {{LogLevel::ERROR, none, "NetworkConnection", "text"}, "[ERROR]: text"},
      {{LogLevel::ERROR, none, "NetworkConnection", none}, "[ERROR]: NetworkConnection"},
      {{LogLevel::INFO, none, none, none}, "[INFO]: null"},
      {{LogLevel::INFO, none, none, ""}, "[INFO]: "},
      // The tag is not printed.
      {{LogLevel::DEBUG, "tag", none, "t"}, "[DEBUG]: t"},
  };
  testing::CapturedStream out;
  IosDovraLogSink sink(out.file());
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    sink.write(c.message);
    expected.push_back(c.line);
  }
  EXPECT_EQ(out.lines(), expected);
  // The last message must also end in a line feed, which splitting into lines would not show.
  EXPECT_EQ(out.contents().back(), '\n');
}

TEST(IosDovraLogSinkTest, AcceptsEveryLevel) {
  // Built without a stream, since only isLoggable is asked and nothing is written.
  const IosDovraLogSink sink;
  for (auto level : {LogLevel::VERBOSE, LogLevel::DEBUG, LogLevel::INFO, LogLevel::WARNING,
                     LogLevel::ERROR, LogLevel::ASSERT}) {
    EXPECT_TRUE(sink.isLoggable(level));
  }
}

}  // namespace
}  // namespace zentavo::core
