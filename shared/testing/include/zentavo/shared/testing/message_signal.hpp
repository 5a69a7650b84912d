#pragma once

// MessageSignal: a log writer that tells a test when a message it waits for has been written, so
// that the test can wait for a step that leaves no other trace (a start's message, an answer
// logged right before what the test holds up). Install it with Log::install; any thread may write
// to it while the test waits.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "zentavo/shared/common/logging/log_message.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core::testing {

class MessageSignal : public LogWriter {
 public:
  using Match = std::function<bool(const std::string& text)>;

  explicit MessageSignal(Match match) : match_(std::move(match)) {}
  // Waits for a message whose text is `text`.
  explicit MessageSignal(std::string text)
      : MessageSignal(
            [text = std::move(text)](const std::string& written) { return written == text; }) {}

  void write(const LogMessage& message) override {
    if (!message.text || !match_(*message.text))
      return;
    {
      std::lock_guard lock(mutex_);
      seen_ = true;
    }
    written_.notify_all();
  }

  // True once a matching message has been written; false when `guard` passed first.
  bool waitFor(std::chrono::milliseconds guard) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, guard, [&] { return seen_; });
  }

 private:
  const Match match_;
  std::mutex mutex_;
  std::condition_variable written_;
  bool seen_ = false;  // guarded by mutex_
};

}  // namespace zentavo::core::testing
