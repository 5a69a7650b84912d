#include "backend/client/default_logger.hpp"

#include <cstdio>

namespace zentavo::client {

std::shared_ptr<DefaultLogger> DefaultLogger::instance() {
  static const std::shared_ptr<DefaultLogger> logger(new DefaultLogger());
  return logger;
}

void DefaultLogger::log(const std::string& message) {
  // One write per line, so that lines of concurrent exchanges do not interleave.
  std::string line = "HttpClient -> " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zentavo::client
