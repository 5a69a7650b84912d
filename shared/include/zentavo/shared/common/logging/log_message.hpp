#pragma once

#include <optional>
#include <string>

#include "zentavo/shared/common/logging/log_level.hpp"

namespace zentavo::core {

// One message as the logging facade hands it to each writer. Every part but the level is
// optional; a writer decides how to print the parts that are present.
struct LogMessage {
  LogLevel level = LogLevel::DEBUG;
  std::optional<std::string> tag;
  // Text form of a failure attached to the message.
  std::optional<std::string> failure;
  std::optional<std::string> text;

  friend bool operator==(const LogMessage&, const LogMessage&) = default;
};

}  // namespace zentavo::core
