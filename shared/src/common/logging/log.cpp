#include "zentavo/shared/common/logging/log.hpp"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/shared/common/logging/kept_lines.hpp"

namespace zentavo::core {
namespace {

// The keeper of this thread's unwritten lines, if one lives.
thread_local KeepUnwrittenLines* threadKeeper = nullptr;

using WriterList = std::vector<std::shared_ptr<LogWriter>>;

struct LogState {
  std::mutex mutex;
  // Guarded by mutex. Never modified in place: every change stores a new list, so a reader that
  // took a copy of the pointer keeps a stable list for as long as it writes.
  std::shared_ptr<const WriterList> writers = std::make_shared<const WriterList>();
  // Mirrors !writers->empty(); read without the lock so that logging with no writer costs one
  // atomic load.
  std::atomic<bool> active{false};
};

// Never destroyed, so that logging stays safe during static destruction and from threads that
// outlive main().
LogState& state() {
  static LogState* const instance = new LogState();
  return *instance;
}

std::shared_ptr<const WriterList> snapshot() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.writers;
}

void dispatch(const WriterList& writers, const LogMessage& message) noexcept {
  for (const auto& writer : writers) {
    try {
      if (writer->isLoggable(message.level)) {
        writer->write(message);
      }
    } catch (...) {
      // A failing writer loses this message only; logging never fails its caller.
    }
  }
}

}  // namespace

void Log::log(LogLevel level, std::string_view text) noexcept {
  if (!hasWriters()) {
    if (threadKeeper != nullptr && level >= LogLevel::WARNING) {
      try {
        KeepUnwrittenLines::keepIfWanted(
            LogMessage{level, std::nullopt, std::nullopt, std::string(text)});
      } catch (...) {
        // Out of memory while building the message: the message is lost.
      }
    }
    return;
  }
  auto writers = snapshot();
  if (writers->empty()) {
    return;
  }
  try {
    dispatch(*writers, LogMessage{level, std::nullopt, std::nullopt, std::string(text)});
  } catch (...) {
    // Out of memory while building the message: the message is lost.
  }
}

void Log::write(const LogMessage& message) noexcept {
  if (!hasWriters()) {
    KeepUnwrittenLines::keepIfWanted(message);
    return;
  }
  dispatch(*snapshot(), message);
}

void Log::install(std::shared_ptr<LogWriter> writer) {
  if (writer == nullptr) {
    return;
  }
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  auto next = std::make_shared<WriterList>(*s.writers);
  next->push_back(std::move(writer));
  s.writers = std::move(next);
  s.active.store(true, std::memory_order_release);
}

void Log::removeAll() {
  LogState& s = state();
  auto empty = std::make_shared<const WriterList>();
  std::shared_ptr<const WriterList> previous;
  {
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.writers, std::move(empty));
    s.active.store(false, std::memory_order_release);
  }
  // `previous` (and possibly the last reference to its writers) goes away outside the lock.
}

bool Log::hasWriters() noexcept {
  return state().active.load(std::memory_order_acquire);
}

bool Log::isLoggable(LogLevel level) noexcept {
  if (!hasWriters()) {
    return false;
  }
  // Named, so that the list and its writers live until the loop ends: a range-for over
  // *snapshot() would keep only a reference into a list that a removeAll() may free meanwhile.
  const auto writers = snapshot();
  for (const auto& writer : *writers) {
    try {
      if (writer->isLoggable(level)) {
        return true;
      }
    } catch (...) {
      // A writer that cannot answer is asked again at write(); it does not keep others from it.
    }
  }
  return false;
}

void KeptLines::writeAll() const {
  for (const auto& message : messages)
    Log::write(message);
  if (notKept > 0) {
    Log::warning(std::to_string(notKept) +
                 " further warnings and errors of the start were not kept");
  }
}

KeepUnwrittenLines::KeepUnwrittenLines() : outer_(threadKeeper) {
  threadKeeper = this;
}

KeepUnwrittenLines::~KeepUnwrittenLines() {
  stop();
}

void KeepUnwrittenLines::stop() noexcept {
  if (!keeping_)
    return;
  keeping_ = false;
  if (threadKeeper == this)
    threadKeeper = outer_;
}

KeptLines KeepUnwrittenLines::take() {
  stop();
  return std::exchange(kept_, KeptLines{});
}

void KeepUnwrittenLines::keepIfWanted(const LogMessage& message) noexcept {
  KeepUnwrittenLines* keeper = threadKeeper;
  if (keeper == nullptr || message.level < LogLevel::WARNING)
    return;
  KeptLines& kept = keeper->kept_;
  if (kept.messages.size() >= kLimit) {
    ++kept.notKept;
    return;
  }
  try {
    kept.messages.push_back(message);
  } catch (...) {
    ++kept.notKept;  // out of memory: counted, not kept
  }
}

}  // namespace zentavo::core
