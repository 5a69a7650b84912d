#pragma once

// Log: the process-wide logging facade. It prints nothing by itself; each message goes to the
// writers installed at the moment it is written, in installation order. While no writer is
// installed a message is dropped at once (nothing is buffered, no message is built).
//
// Ownership: the writer list lives for the process. Installed writers are shared with whoever
// installed them.
// Threads: every operation may be called from any thread at any time. A change of the writer list
// replaces the list as a whole; a message being written meanwhile goes to the list it started
// with.

#include <memory>
#include <string_view>

#include "zentavo/shared/common/logging/log_level.hpp"
#include "zentavo/shared/common/logging/log_message.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core {

class Log {
 public:
  Log() = delete;

  static void verbose(std::string_view text) noexcept { log(LogLevel::VERBOSE, text); }
  static void debug(std::string_view text) noexcept { log(LogLevel::DEBUG, text); }
  static void info(std::string_view text) noexcept { log(LogLevel::INFO, text); }
  static void warning(std::string_view text) noexcept { log(LogLevel::WARNING, text); }
  static void error(std::string_view text) noexcept { log(LogLevel::ERROR, text); }
  static void assertion(std::string_view text) noexcept { log(LogLevel::ASSERT, text); }

  // A message with text only, no tag and no failure.
  static void log(LogLevel level, std::string_view text) noexcept;

  // Hands `message` to every installed writer that takes its level. A writer that throws loses
  // the message; the others still receive it, and nothing reaches the caller.
  static void write(const LogMessage& message) noexcept;

  // Appends `writer` to the list. The list is not searched first: installing one writer twice
  // makes it receive every message twice. A null writer is ignored.
  static void install(std::shared_ptr<LogWriter> writer);

  // Empties the list, whoever installed the writers.
  static void removeAll();

  // True while at least one writer is installed; lets a caller skip building an expensive text.
  static bool hasWriters() noexcept;

  // True when a message of `level` written now would reach a writer: one is installed and takes
  // that level. Lets a caller skip building a text that no writer would print; while no writer is
  // installed it costs one atomic load.
  static bool isLoggable(LogLevel level) noexcept;
};

}  // namespace zentavo::core
