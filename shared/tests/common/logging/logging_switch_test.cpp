/*
 * Tests LoggingSwitch. On apply(true) it asks its factory for a new console writer, installs that
 * writer and then the sink into the global Log, and logs a warning that logging is on. The tests
 * show apply(false) leaving Log with no writers, even ones another switch installed.
 * RecordedSwitch wires a switch to writers that record into one journal under distinct names, so
 * printed can turn the journal into short lines. The fixture clears the global list around each
 * test.
 */
#include "zentavo/shared/common/logging/logging_switch.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/logging/console_log_writer.hpp"
#include "common/logging/ios_dovra_log_sink.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/captured_stream.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LogJournal;
using testing::RecordingSink;
using testing::RecordingWriter;

constexpr const char* kEnabled =
    "Dovra SDK logger is enabled! Make sure to disable it in production builds.";
constexpr const char* kAlreadyEnabled = "Dovra SDK logger is already enabled!";

// One manager's switch wired to recording writers: the console writers it makes are numbered
// "console1", "console2", ... and its sink records as "sink".
struct RecordedSwitch {
  // The console factory captures this to count the writers it makes, so a RecordedSwitch must stay
  // where it was built. Members are initialised in declaration order, so sink and consolesMade are
  // ready before logging.
  explicit RecordedSwitch(std::shared_ptr<LogJournal> journal, std::string prefix = "")
      : sink(std::make_shared<RecordingSink>(prefix + "sink", journal)),
        logging(sink, [this, journal, prefix] {
          ++consolesMade;
          return std::make_shared<RecordingWriter<>>(
              prefix + "console" + std::to_string(consolesMade), journal);
        }) {}

  std::shared_ptr<RecordingSink> sink;
  int consolesMade = 0;
  LoggingSwitch logging;
};

// Each entry as "writer: text", for short expectations.
std::vector<std::string> printed(const LogJournal& journal) {
  std::vector<std::string> result;
  for (const auto& entry : journal.entries()) {
    EXPECT_EQ(entry.message.level, LogLevel::WARNING);
    result.push_back(entry.writer + ": " + entry.message.text.value_or("<none>"));
  }
  return result;
}

class LoggingSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::removeAll(); }
  void TearDown() override { Log::removeAll(); }

  std::shared_ptr<LogJournal> journal_ = std::make_shared<LogJournal>();
};

TEST_F(LoggingSwitchTest, SwitchingOnInstallsConsoleWriterThenSinkAndWarns) {
  RecordedSwitch manager(journal_);
  // Written before the switch is on, while no writer is installed, so it shows up nowhere.
  Log::debug("Dovra SDK init");

  manager.logging.apply(true);

  EXPECT_TRUE(manager.logging.loggerEnabled());
  EXPECT_THAT(printed(*journal_),
              ElementsAre(std::string("console1: ") + kEnabled, std::string("sink: ") + kEnabled));
}

TEST_F(LoggingSwitchTest, SwitchingOnTwiceKeepsOnePairAndWarnsAlreadyEnabled) {
  RecordedSwitch manager(journal_);
  manager.logging.apply(true);
  manager.logging.apply(true);

  EXPECT_TRUE(manager.logging.loggerEnabled());
  // The repeated apply(true) makes no new console writer; it only logs the already-enabled warning
  // through the pair installed the first time.
  EXPECT_EQ(manager.consolesMade, 1);
  EXPECT_THAT(printed(*journal_),
              ElementsAre(std::string("console1: ") + kEnabled, std::string("sink: ") + kEnabled,
                          std::string("console1: ") + kAlreadyEnabled,
                          std::string("sink: ") + kAlreadyEnabled));
}

TEST_F(LoggingSwitchTest, OffThenOnInstallsANewConsoleWriterAndTheSameSinkAgain) {
  RecordedSwitch manager(journal_);
  manager.logging.apply(true);
  manager.logging.apply(false);
  EXPECT_FALSE(manager.logging.loggerEnabled());
  EXPECT_FALSE(Log::hasWriters());
  Log::warning("while off");
  // Off removed every writer, so the warning in between reached no one. On again makes console2
  // but installs the same sink object.
  manager.logging.apply(true);

  EXPECT_TRUE(manager.logging.loggerEnabled());
  EXPECT_THAT(printed(*journal_),
              ElementsAre(std::string("console1: ") + kEnabled, std::string("sink: ") + kEnabled,
                          std::string("console2: ") + kEnabled, std::string("sink: ") + kEnabled));
}

TEST_F(LoggingSwitchTest, OffWithNothingInstalledChangesNothingAndWritesNothing) {
  RecordedSwitch manager(journal_);
  // A switch that was never on neither calls the console factory nor logs anything on
  // apply(false).
  manager.logging.apply(false);

  EXPECT_FALSE(manager.logging.loggerEnabled());
  EXPECT_FALSE(Log::hasWriters());
  EXPECT_EQ(manager.consolesMade, 0);
  EXPECT_THAT(journal_->entries(), IsEmpty());
}

TEST_F(LoggingSwitchTest, TwoManagersShareTheListButKeepTheirOwnFlags) {
  RecordedSwitch first(journal_, "a.");
  RecordedSwitch second(journal_, "b.");
  first.logging.apply(true);
  // The second switch's warning also reaches the first switch's writers, since both share Log's
  // one list. Turning the second off then leaves no writer at all, so "gone" is recorded nowhere
  // while the first switch still reports itself enabled.
  second.logging.apply(true);
  Log::warning("twice");
  second.logging.apply(false);
  Log::warning("gone");

  EXPECT_TRUE(first.logging.loggerEnabled());
  EXPECT_FALSE(second.logging.loggerEnabled());
  EXPECT_THAT(
      printed(*journal_),
      ElementsAre(std::string("a.console1: ") + kEnabled, std::string("a.sink: ") + kEnabled,
                  std::string("a.console1: ") + kEnabled, std::string("a.sink: ") + kEnabled,
                  std::string("b.console1: ") + kEnabled, std::string("b.sink: ") + kEnabled,
                  "a.console1: twice", "a.sink: twice", "b.console1: twice", "b.sink: twice"));
}

TEST_F(LoggingSwitchTest, ContainerLoggerIsReadAtEachSwitchOn) {
  auto sink = std::make_shared<RecordingSink>("sink", journal_);
  int reads = 0;
  // Here the sink comes from a function. It is called on each switch from off to on, not on a
  // repeated apply(true), so two switch-ons give two reads.
  LoggingSwitch logging(
      [&] {
        ++reads;
        return sink;
      },
      [&] { return std::make_shared<RecordingWriter<>>("console", journal_); });

  logging.apply(true);
  logging.apply(true);
  logging.apply(false);
  logging.apply(true);

  EXPECT_EQ(reads, 2);
}

TEST_F(LoggingSwitchTest, RealWritersPrintTheEnabledWarningOnceEach) {
  testing::CapturedStream out;
  // Real writers share one captured stream: the console line carries a timestamp and the WARN
  // mark, and the sink line carries the bracketed level.
  LoggingSwitch logging(std::make_shared<IosDovraLogSink>(out.file()),
                        [&] { return ConsoleLogWriter::makeDefault(out.file()); });

  logging.apply(true);

  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::AllOf(
                            ::testing::MatchesRegex("[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                                                    "\\.[0-9]{3} 💛 WARN/app: .*"),
                            ::testing::EndsWith(std::string("/app: ") + kEnabled)));
  EXPECT_EQ(lines[1], std::string("[WARNING]: ") + kEnabled);
}

}  // namespace
}  // namespace zentavo::core
