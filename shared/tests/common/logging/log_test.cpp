/*
 * Tests the global Log: the level shortcuts; the writer list that install, removeAll and
 * hasWriters manage; delivery order; how writers that filter or throw affect the others; which
 * list a message goes to while that list changes; and KeepUnwrittenLines, which holds a thread's
 * warnings and errors that no writer received. Writers record into a shared LogJournal, so each
 * expectation is a list of writer name and message pairs in call order. The fixture empties the
 * global list before and after each test because the list outlives tests.
 */
#include "zentavo/shared/common/logging/log.hpp"

#include "zentavo/shared/common/logging/kept_lines.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LogJournal;
using testing::RecordingWriter;
using Entry = LogJournal::Entry;

// A message with neither tag nor failure, the form the level shortcuts produce.
LogMessage textMessage(LogLevel level, std::string text) {
  return LogMessage{level, std::nullopt, std::nullopt, std::move(text)};
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::removeAll(); }
  void TearDown() override { Log::removeAll(); }

  std::shared_ptr<LogJournal> journal_ = std::make_shared<LogJournal>();

  std::shared_ptr<LogWriter> recorder(std::string name) {
    return std::make_shared<RecordingWriter<>>(std::move(name), journal_);
  }
};

TEST_F(LogTest, EachLevelOperationWritesItsLevelWithTextOnly) {
  // std::function wraps each static shortcut so that one loop can call them all.
  const std::vector<std::pair<std::function<void(std::string_view)>, LogLevel>> cases = {
      {&Log::verbose, LogLevel::VERBOSE}, {&Log::debug, LogLevel::DEBUG},
      {&Log::info, LogLevel::INFO},       {&Log::warning, LogLevel::WARNING},
      {&Log::error, LogLevel::ERROR},     {&Log::assertion, LogLevel::ASSERT},
  };
  Log::install(recorder("w"));
  std::vector<Entry> expected;
  for (const auto& [operation, level] : cases) {
    operation("text");
    expected.push_back({"w", textMessage(level, "text")});
  }
  EXPECT_EQ(journal_->entries(), expected);
}

TEST_F(LogTest, MessagesWrittenWithoutWritersAreLost) {
  Log::debug("Dovra SDK init");
  Log::write(textMessage(LogLevel::ERROR, "lost too"));
  // The two earlier messages were dropped, not queued, so once a writer is installed the journal
  // holds only the later one.
  EXPECT_FALSE(Log::hasWriters());

  Log::install(recorder("w"));
  EXPECT_TRUE(Log::hasWriters());
  Log::info("after");

  EXPECT_THAT(journal_->entries(), ElementsAre(Entry{"w", textMessage(LogLevel::INFO, "after")}));
}

TEST_F(LogTest, WritersReceiveInInstallationOrderAndASecondInstallAddsASecondEntry) {
  auto first = recorder("first");
  Log::install(first);
  Log::install(recorder("second"));
  Log::install(first);
  // Installing nullptr adds nothing that receives messages, so the journal shows three entries.
  Log::install(nullptr);

  Log::warning("w");

  const LogMessage m = textMessage(LogLevel::WARNING, "w");
  EXPECT_THAT(journal_->entries(),
              ElementsAre(Entry{"first", m}, Entry{"second", m}, Entry{"first", m}));
}

TEST_F(LogTest, RemoveAllEmptiesTheListAndIsHarmlessWhenEmpty) {
  Log::removeAll();
  Log::install(recorder("a"));
  Log::install(recorder("b"));
  Log::removeAll();
  EXPECT_FALSE(Log::hasWriters());

  Log::error("unseen");

  EXPECT_THAT(journal_->entries(), IsEmpty());
}

class LevelFilter : public RecordingWriter<> {
 public:
  using RecordingWriter::RecordingWriter;
  // Declines everything below WARNING, so Log must ask isLoggable before it calls write.
  bool isLoggable(LogLevel level) const override { return level >= LogLevel::WARNING; }
};

class ThrowingWriter : public LogWriter {
 public:
  void write(const LogMessage&) override { throw std::runtime_error("broken writer"); }
};

TEST_F(LogTest, WriterThatRefusesALevelOrThrowsDoesNotKeepOthersFromTheMessage) {
  Log::install(std::make_shared<LevelFilter>("filter", journal_));
  Log::install(std::make_shared<ThrowingWriter>());
  Log::install(recorder("all"));

  Log::debug("d");
  Log::error("e");

  // The throwing writer sits between the two recorders, yet the last one still gets both messages,
  // and the filter gets only the error.
  EXPECT_THAT(journal_->entries(), ElementsAre(Entry{"all", textMessage(LogLevel::DEBUG, "d")},
                                               Entry{"filter", textMessage(LogLevel::ERROR, "e")},
                                               Entry{"all", textMessage(LogLevel::ERROR, "e")}));
}

// Changes the writer list from inside write(), as another thread could at that moment.
class ListChangingWriter : public LogWriter {
 public:
  explicit ListChangingWriter(std::function<void()> change) : change_(std::move(change)) {}
  void write(const LogMessage&) override { change_(); }

 private:
  std::function<void()> change_;
};

TEST_F(LogTest, AMessageGoesToTheWritersListedWhenItWasWritten) {
  // This writer empties the list while "one" is being delivered. The recorder after it still
  // receives "one" because delivery uses the list taken when the message was written, and "two"
  // finds the list empty.
  Log::install(std::make_shared<ListChangingWriter>([] { Log::removeAll(); }));
  Log::install(recorder("removed meanwhile"));
  Log::info("one");
  Log::info("two");

  auto late = recorder("installed meanwhile");
  // This change adds a writer during delivery, so "three" reaches no recorder. "four", written
  // afterwards, reaches the late writer.
  Log::install(std::make_shared<ListChangingWriter>([&] { Log::install(late); }));
  Log::info("three");

  EXPECT_THAT(journal_->entries(),
              ElementsAre(Entry{"removed meanwhile", textMessage(LogLevel::INFO, "one")}));
  Log::info("four");
  EXPECT_EQ(journal_->entries().back(),
            (Entry{"installed meanwhile", textMessage(LogLevel::INFO, "four")}));
}

// Four threads log while another thread keeps filling and emptying the list. Each recorded text
// must be one whole message, and once the changer leaves the stable writer installed, the final
// message must reach it.
TEST_F(LogTest, ListChangesWhileThreadsWriteDeliverWholeMessages) {
  constexpr int kThreads = 4;
  constexpr int kMessagesPerThread = 2000;
  auto stable = std::make_shared<LogJournal>();
  auto stableWriter = std::make_shared<RecordingWriter<>>("stable", stable);

  std::atomic<bool> writersDone{false};
  std::thread changer([&] {
    while (!writersDone.load()) {
      Log::install(stableWriter);
      Log::install(recorder("transient"));
      Log::removeAll();
    }
    Log::install(stableWriter);
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kMessagesPerThread; ++i) {
        Log::debug("thread " + std::to_string(t) + " message " + std::to_string(i));
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  writersDone = true;
  changer.join();
  Log::debug("after the changes");

  const auto entries = stable->entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().message, textMessage(LogLevel::DEBUG, "after the changes"));
  for (const auto& entry : journal_->entries()) {
    // The pattern must match the whole text, so a torn or merged text fails.
    EXPECT_THAT(*entry.message.text, ::testing::MatchesRegex("thread [0-9] message [0-9]+"));
  }
}

TEST_F(LogTest, AKeeperKeepsTheWarningsAndErrorsOfItsThreadThatNoWriterReceived) {
  // While the keeper lives, this thread's messages of WARNING or above that no writer received are
  // held. DEBUG lines, another thread's warnings, and lines a writer got are not held, and take
  // ends the keeping.
  KeepUnwrittenLines keep;
  Log::debug("not kept: below WARNING");
  Log::warning("seed replaced");
  Log::write(textMessage(LogLevel::ERROR, "lock not had"));
  std::thread([] { Log::warning("not kept: another thread"); }).join();
  Log::install(recorder("w"));
  Log::warning("not kept: a writer received it");
  const KeptLines kept = keep.take();
  Log::error("not kept: taken already");

  EXPECT_THAT(kept.messages, ElementsAre(textMessage(LogLevel::WARNING, "seed replaced"),
                                         textMessage(LogLevel::ERROR, "lock not had")));
  EXPECT_EQ(kept.notKept, 0U);
  // writeAll passes the kept messages to Log again, so the installed writer receives them after
  // the two it got directly.
  kept.writeAll();
  const auto entries = journal_->entries();
  ASSERT_EQ(entries.size(), 4U);
  EXPECT_EQ(entries[2], (Entry{"w", textMessage(LogLevel::WARNING, "seed replaced")}));
  EXPECT_EQ(entries[3], (Entry{"w", textMessage(LogLevel::ERROR, "lock not had")}));
}

TEST_F(LogTest, AKeeperKeepsAtMostItsLimitAndCountsTheRest) {
  KeptLines kept;
  {
    KeepUnwrittenLines keep;
    // Five more than the limit: the first kLimit are kept in order, and the rest are only counted.
    for (std::size_t i = 0; i < KeepUnwrittenLines::kLimit + 5; ++i)
      Log::warning("line " + std::to_string(i));
    kept = keep.take();
  }
  EXPECT_EQ(kept.messages.size(), KeepUnwrittenLines::kLimit);
  EXPECT_EQ(
      kept.messages.back(),
      textMessage(LogLevel::WARNING, "line " + std::to_string(KeepUnwrittenLines::kLimit - 1)));
  EXPECT_EQ(kept.notKept, 5U);

  Log::install(recorder("w"));
  // writeAll adds one summary warning that states how many lines were dropped, hence kLimit plus
  // one entries.
  kept.writeAll();
  const auto entries = journal_->entries();
  ASSERT_EQ(entries.size(), KeepUnwrittenLines::kLimit + 1);
  EXPECT_EQ(entries.back(),
            (Entry{"w", textMessage(LogLevel::WARNING,
                                    "5 further warnings and errors of the start were not kept")}));
}

}  // namespace
}  // namespace zentavo::core
