// Several threads logging at once through both console writers into one stream: every line must
// come out whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/logging/console_log_writer.hpp"
#include "common/logging/ios_dovra_log_sink.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/captured_stream.hpp"

namespace zentavo::core {
namespace {

// Eight threads each log 500 INFO messages of over 300 characters, and both writers write into one
// captured stream, so every message should appear there exactly twice, once in each writer's
// format.
TEST(WholeLineOutputTest, ConcurrentMessagesPrintAsWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kMessagesPerThread = 500;
  // Long enough that a torn write would show.
  const std::string padding(300, 'x');

  testing::CapturedStream out;
  ConsoleLogWriter::Settings settings;
  // A fixed clock at the epoch makes the console writer's prefix the same on every line, so it can
  // be computed once below.
  settings.clock = [] { return std::chrono::system_clock::time_point{}; };
  auto console = std::make_shared<ConsoleLogWriter>(settings, out.file());
  Log::removeAll();
  Log::install(console);
  Log::install(std::make_shared<IosDovraLogSink>(out.file()));

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &padding] {
      for (int i = 0; i < kMessagesPerThread; ++i) {
        Log::info("t" + std::to_string(t) + "-" + std::to_string(i) + " " + padding);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  Log::removeAll();

  std::map<std::string, int> seen;
  // Formatting an INFO message with empty text at the same epoch time gives the prefix alone,
  // which every console line must start with.
  const std::string consolePrefix =
      console->formatLine(LogMessage{LogLevel::INFO, std::nullopt, std::nullopt, ""},
                          std::chrono::system_clock::time_point{});
  for (const auto& line : out.lines()) {
    std::string text;
    // The sink's lines start with the eight-character marker "[INFO]: ", hence substr(8); the
    // console writer's lines start with the prefix computed above.
    if (line.starts_with("[INFO]: ")) {
      text = line.substr(8);
    } else if (line.starts_with(consolePrefix)) {
      text = line.substr(consolePrefix.size());
    } else {
      ADD_FAILURE() << "torn or foreign line: " << line;
      continue;
    }
    // A torn or interleaved write would leave a line whose text is cut short or runs into another
    // message, so it would not end with the full padding.
    ASSERT_TRUE(text.ends_with(" " + padding)) << line;
    ++seen[text];
  }
  // Every one of the 8 × 500 = 4000 texts must appear, and each exactly twice, once per writer.
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kMessagesPerThread));
  for (const auto& [text, count] : seen) {
    EXPECT_EQ(count, 2) << text;
  }
}

}  // namespace
}  // namespace zentavo::core
