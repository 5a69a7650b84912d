/*
 * Checks the client logger that SdkLogger hands out: one shared instance whose lines reach the
 * writers installed through Log at DEBUG with both optional fields empty, and whose isLoggable
 * answer follows the writers installed at the time of the call. Writers are installed through
 * static Log calls, so each test clears them with Log::removeAll before and after its checks.
 */
#include "common/logging/sdk_logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using testing::LogJournal;

TEST(SdkLoggerTest, IsOneInstanceThatWritesClientLinesAtDebugWithoutTag) {
  std::shared_ptr<client::Logger> logger = SdkLogger::instance();
  EXPECT_EQ(logger, SdkLogger::instance());

  Log::removeAll();
  // No writer is installed here, and the journal below holds only the later line, so a line logged
  // without a writer is not kept for one installed afterwards.
  logger->log("lost while no writer is installed");
  auto journal = std::make_shared<LogJournal>();
  Log::install(std::make_shared<testing::RecordingWriter<>>("w", journal));
  logger->log("Could not retrieve token: timeout");
  Log::removeAll();

  EXPECT_THAT(journal->entries(), ::testing::ElementsAre(LogJournal::Entry{
                                      "w", LogMessage{LogLevel::DEBUG, std::nullopt, std::nullopt,
                                                      "Could not retrieve token: timeout"}}));
}

// A writer that takes WARNING and above only.
class WarningsOnly : public testing::RecordingWriter<> {
 public:
  using RecordingWriter::RecordingWriter;
  bool isLoggable(LogLevel level) const override { return level >= LogLevel::WARNING; }
};

// The client asks before it builds a line: the answer is yes exactly when an installed writer
// takes DEBUG.
TEST(SdkLoggerTest, IsLoggableWhileAWriterTakesDebug) {
  auto journal = std::make_shared<LogJournal>();
  auto all = std::make_shared<testing::RecordingWriter<>>("all", journal);
  auto warnings = std::make_shared<WarningsOnly>("warnings", journal);
  // Each case pairs the writers to install with the expected answer: none, or only a
  // WARNING-and-above writer, gives false, and a writer that takes DEBUG gives true in either
  // install order.
  const std::vector<std::pair<std::vector<std::shared_ptr<LogWriter>>, bool>> cases = {
      {{}, false}, {{all}, true}, {{warnings}, false}, {{warnings, all}, true}};
  for (const auto& [writers, loggable] : cases) {
    Log::removeAll();
    for (const auto& writer : writers)
      Log::install(writer);
    EXPECT_EQ(SdkLogger::instance()->isLoggable(), loggable) << writers.size();
  }
  Log::removeAll();
}

}  // namespace
}  // namespace zentavo::core
