#pragma once

// IosDovraLogSink: the core's console writer. Prints each message as one line,
//   <label>: <text>
// e.g. "[DEBUG]: Dovra SDK init", to standard output (or to the stream it is given). A message
// without text prints its failure text instead, one with neither prints "null". The tag is not
// printed. Control characters are printed escaped and the lines of a multi-line text after its
// first are indented (detail::printableLines in line_output.hpp).
//
// Ownership: shared (held by the dependency container and installed into Log). The output stream
// is not owned and must outlive the writer.
// Threads: write() may be called from any thread concurrently; each line is written whole and
// flushed at once.

#include <cstdio>
#include <string>
#include <string_view>

#include "zentavo/shared/common/logging/dovra_log_sink.hpp"
#include "zentavo/shared/common/logging/log_level.hpp"
#include "zentavo/shared/common/logging/log_message.hpp"

namespace zentavo::core {

class IosDovraLogSink : public DovraLogSink {
 public:
  explicit IosDovraLogSink(std::FILE* out = stdout) : out_(out) {}

  void write(const LogMessage& message) override;

  // "[VERBOSE]", "[DEBUG]", "[INFO]", "[WARNING]", "[ERROR]"; ASSERT also prints "[ERROR]".
  static std::string_view label(LogLevel level) noexcept;

  // The line for `message`, without the line end and before its control characters are escaped.
  static std::string formatLine(const LogMessage& message);

 private:
  std::FILE* const out_;
};

}  // namespace zentavo::core
