/*
 * Switches SDK logging on or off by installing writers into Log or removing them, and remembers
 * whether it has already switched them on.
 */
#include "zentavo/shared/common/logging/logging_switch.hpp"

#include <utility>

#include "common/logging/console_log_writer.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {

LoggingSwitch::LoggingSwitch(SinkSource sinkSource, ConsoleWriterFactory consoleWriterFactory)
    : sinkSource_(std::move(sinkSource)), consoleWriterFactory_(std::move(consoleWriterFactory)) {}

LoggingSwitch::LoggingSwitch(std::shared_ptr<DovraLogSink> sink,
                             ConsoleWriterFactory consoleWriterFactory)
    : LoggingSwitch([sink = std::move(sink)] { return sink; }, std::move(consoleWriterFactory)) {}

void LoggingSwitch::apply(bool enable) {
  // Disabling clears every writer in Log, including ones this switch did not install, and resets
  // the flag so a later enable installs again.
  if (!enable) {
    loggerEnabled_ = false;
    Log::removeAll();
    return;
  }
  if (loggerEnabled_) {
    Log::warning("Dovra SDK logger is already enabled!");
    return;
  }
  Log::install(consoleWriterFactory_());
  Log::install(sinkSource_());
  loggerEnabled_ = true;
  // Logged after installing, so the warning itself reaches the new writers.
  Log::warning("Dovra SDK logger is enabled! Make sure to disable it in production builds.");
}

LoggingSwitch::ConsoleWriterFactory LoggingSwitch::defaultConsoleWriter() {
  return [] { return ConsoleLogWriter::makeDefault(); };
}

}  // namespace zentavo::core
