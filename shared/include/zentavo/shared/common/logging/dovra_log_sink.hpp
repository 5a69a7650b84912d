#pragma once

// DovraLogSink: the base of the core's own log writers. It takes messages of every level.
// The dependency container hands one out as its `logger`; the SDK manager's logging switch
// installs it into Log.
//
// Threads: as LogWriter: write() is called from any thread concurrently.

#include "zentavo/shared/common/logging/log_level.hpp"
#include "zentavo/shared/common/logging/log_writer.hpp"

namespace zentavo::core {

class DovraLogSink : public LogWriter {
 public:
  bool isLoggable(LogLevel level) const final {
    static_cast<void>(level);
    return true;
  }
};

}  // namespace zentavo::core
