#include "common/logging/sdk_logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using testing::LogJournal;

TEST(SdkLoggerTest, IsOneInstanceThatWritesClientLinesAtDebugWithoutTag) {
  std::shared_ptr<client::Logger> logger = SdkLogger::instance();
  EXPECT_EQ(logger, SdkLogger::instance());

  Log::removeAll();
  logger->log("lost while no writer is installed");
  auto journal = std::make_shared<LogJournal>();
  Log::install(std::make_shared<testing::RecordingWriter<>>("w", journal));
  logger->log("Could not retrieve token: timeout");
  Log::removeAll();

  EXPECT_THAT(journal->entries(), ::testing::ElementsAre(LogJournal::Entry{
                                      "w", LogMessage{LogLevel::DEBUG, std::nullopt, std::nullopt,
                                                      "Could not retrieve token: timeout"}}));
}

}  // namespace
}  // namespace zentavo::core
