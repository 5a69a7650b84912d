/*
 * Builds a label-and-text line for each message and writes it whole through writeWholeLine. label
 * maps levels to fixed bracketed names; formatLine prints the text, else the failure, else "null".
 */
#include "common/logging/ios_dovra_log_sink.hpp"

#include "common/logging/line_output.hpp"

namespace zentavo::core {

void IosDovraLogSink::write(const LogMessage& message) {
  detail::writeWholeLine(out_, formatLine(message));
}

std::string_view IosDovraLogSink::label(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::VERBOSE:
      return "[VERBOSE]";
    case LogLevel::DEBUG:
      return "[DEBUG]";
    case LogLevel::INFO:
      return "[INFO]";
    case LogLevel::WARNING:
      return "[WARNING]";
    case LogLevel::ERROR:
    case LogLevel::ASSERT:
      return "[ERROR]";
  }
  // Reached only for a value outside the enumerators, which then prints as an error.
  return "[ERROR]";
}

std::string IosDovraLogSink::formatLine(const LogMessage& message) {
  std::string line(label(message.level));
  line += ": ";
  if (message.text) {
    line += *message.text;
  } else if (message.failure) {
    line += *message.failure;
  } else {
    line += "null";
  }
  return line;
}

}  // namespace zentavo::core
