#pragma once

// ConsoleLogWriter: the logging facility's own console writer. Prints each message as one line,
//   <time> <level mark>/<tag>: <text>
// e.g. "12-14 09:41:57.123 💚 DEBUG/app: Dovra SDK init", to standard output (or to the stream it
// is given), with the time of writing in local time. Control characters are printed escaped and
// the lines of a multi-line text after its first are indented (detail::printableLines in
// line_output.hpp).
//
// Ownership: shared (installed into Log, possibly kept by its maker). The output stream is not
// owned and must outlive the writer.
// Threads: write() may be called from any thread concurrently; each line is written whole and
// flushed at once. The clock given in Settings must be safe to call from any thread.

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zentavo/shared/common/logging/log_level.hpp"
#include "zentavo/shared/common/logging/log_message.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core {

class ConsoleLogWriter : public LogWriter {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  struct Settings {
    // Printed when a message carries no tag of its own.
    std::string defaultTag = "app";
    // Date pattern: runs of y, M, d, H, m, s and S stand for year, month, day, hour (0-23),
    // minute, second and milliseconds, zero-padded to the run's length ("yy" is the year's last
    // two digits); any other character is printed as it stands.
    std::string timeFormat = "MM-dd HH:mm:ss.SSS";
    // Indexed by LogLevel: VERBOSE, DEBUG, INFO, WARNING, ERROR, ASSERT.
    std::array<std::string, 6> levelMarks = {"💜 VERBOSE", "💚 DEBUG",      "💙 INFO",
                                             "💛 WARN",    "❤️ ERROR", "💞 ASSERT"};
    Clock clock = [] { return std::chrono::system_clock::now(); };
  };

  explicit ConsoleLogWriter(Settings settings, std::FILE* out = stdout);

  // The writer the SDK manager installs when logging is switched on: the default settings above.
  static std::shared_ptr<ConsoleLogWriter> makeDefault(std::FILE* out = stdout);

  void write(const LogMessage& message) override;

  // The line for `message` written at local time `time`, without the line end and before its
  // control characters are escaped.
  std::string formatLine(const LogMessage& message,
                         std::chrono::system_clock::time_point time) const;

  // `pattern` (see Settings::timeFormat) applied to the broken-down time `local` and `millis`.
  static std::string formatTime(std::string_view pattern, const std::tm& local, int millis);

 private:
  const Settings settings_;
  std::FILE* const out_;
};

}  // namespace zentavo::core
