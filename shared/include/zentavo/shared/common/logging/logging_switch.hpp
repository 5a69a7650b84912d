#pragma once

// LoggingSwitch: one SDK manager's logging switch. Switching on installs a fresh console writer
// of the logging facility and then the container's DovraLogSink into the process-wide Log;
// switching off removes every writer of Log, also those another manager installed. Each manager
// keeps its own switch, so two managers switched on install two pairs of writers.
//
// Ownership: owned by one manager.
// Threads: not thread-safe; the manager calls it under one lock (its stop gate's), from its main
// queue, from initialize() and from stop().

#include <functional>
#include <memory>

#include "zentavo/shared/common/logging/dovra_log_sink.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core {

class LoggingSwitch {
 public:
  // Asked for the container's logger each time logging is switched on.
  using SinkSource = std::function<std::shared_ptr<DovraLogSink>()>;
  // Makes the console writer installed at each switch-on.
  using ConsoleWriterFactory = std::function<std::shared_ptr<LogWriter>()>;

  explicit LoggingSwitch(SinkSource sinkSource,
                         ConsoleWriterFactory consoleWriterFactory = defaultConsoleWriter());
  explicit LoggingSwitch(std::shared_ptr<DovraLogSink> sink,
                         ConsoleWriterFactory consoleWriterFactory = defaultConsoleWriter());

  // enable while on: warns "Dovra SDK logger is already enabled!" and changes nothing.
  // enable while off: installs the console writer, then the sink, sets loggerEnabled and warns
  //   "Dovra SDK logger is enabled! Make sure to disable it in production builds.".
  // disable: clears loggerEnabled, then removes every writer of Log; writes nothing.
  void apply(bool enable);

  bool loggerEnabled() const noexcept { return loggerEnabled_; }

  static ConsoleWriterFactory defaultConsoleWriter();

 private:
  SinkSource sinkSource_;
  ConsoleWriterFactory consoleWriterFactory_;
  bool loggerEnabled_ = false;
};

}  // namespace zentavo::core
