#pragma once

// LogWriter: one destination of the logging facade (Log). Writers are shared: the facade keeps
// them in its writer list, and whoever installed one may keep it too.
//
// Threads: the facade calls isLoggable() and write() from whichever thread logs, several threads
// at once. Implementations must be safe for concurrent calls and must print each message whole.

#include "zentavo/shared/common/logging/log_level.hpp"
#include "zentavo/shared/common/logging/log_message.hpp"

namespace zentavo::core {

class LogWriter {
 public:
  virtual ~LogWriter() = default;

  // Whether this writer wants messages of `level`; the facade skips write() when it does not.
  virtual bool isLoggable(LogLevel level) const {
    static_cast<void>(level);
    return true;
  }

  virtual void write(const LogMessage& message) = 0;
};

}  // namespace zentavo::core
