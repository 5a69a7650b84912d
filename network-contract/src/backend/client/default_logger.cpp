#include "backend/client/default_logger.hpp"

#include <cstdio>

namespace zentavo::client {

std::shared_ptr<DefaultLogger> DefaultLogger::instance() {
  // Never destroyed: a builder made by a thread that outlives main() still finds it.
  static const auto* const logger = new std::shared_ptr<DefaultLogger>(new DefaultLogger());
  return *logger;
}

void DefaultLogger::log(const std::string& message) {
  // One write per line, so that lines of concurrent exchanges do not interleave.
  std::string line = "HttpClient -> " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zentavo::client
