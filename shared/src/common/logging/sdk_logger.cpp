#include "common/logging/sdk_logger.hpp"

#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {

std::shared_ptr<SdkLogger> SdkLogger::instance() {
  // Never destroyed: worker threads may still log while the process exits.
  static const auto* const theInstance = new std::shared_ptr<SdkLogger>(new SdkLogger());
  return *theInstance;
}

void SdkLogger::log(const std::string& message) {
  Log::debug(message);
}

bool SdkLogger::isLoggable() const noexcept {
  return Log::isLoggable(LogLevel::DEBUG);
}

}  // namespace zentavo::core
