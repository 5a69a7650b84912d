#pragma once

// DefaultLogger: the builder's logger when none is given. Prints each message as one line on
// standard output, after "HttpClient -> ". A process-wide singleton; log() may be called from any
// thread.

#include <memory>
#include <string>

#include "zentavo/network-contract/backend/client/logger.hpp"

namespace zentavo::client {

class DefaultLogger final : public Logger {
 public:
  static std::shared_ptr<DefaultLogger> instance();

  void log(const std::string& message) override;

 private:
  DefaultLogger() = default;
};

}  // namespace zentavo::client
