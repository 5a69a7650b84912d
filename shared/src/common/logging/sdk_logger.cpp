#include "zentavo/shared/common/logging/sdk_logger.hpp"

#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {

std::shared_ptr<SdkLogger> SdkLogger::instance() {
  static const std::shared_ptr<SdkLogger> theInstance(new SdkLogger());
  return theInstance;
}

void SdkLogger::log(const std::string& message) {
  Log::debug(message);
}

}  // namespace zentavo::core
