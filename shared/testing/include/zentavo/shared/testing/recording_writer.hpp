#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/shared/common/logging/dovra_log_sink.hpp"
#include "zentavo/shared/common/logging/log_message.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core::testing {

// What reached which writer, in the order the writers were called; shared by several writers.
class LogJournal {
 public:
  struct Entry {
    std::string writer;
    LogMessage message;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  void add(std::string writer, LogMessage message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(writer), std::move(message)});
  }

  std::vector<Entry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // guarded by mutex_
};

// A writer that notes every message it receives in a journal under its own name.
template <class Base = LogWriter>
class RecordingWriter : public Base {
 public:
  RecordingWriter(std::string name, std::shared_ptr<LogJournal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}

  void write(const LogMessage& message) override { journal_->add(name_, message); }

 private:
  std::string name_;
  std::shared_ptr<LogJournal> journal_;
};

using RecordingSink = RecordingWriter<DovraLogSink>;

}  // namespace zentavo::core::testing
