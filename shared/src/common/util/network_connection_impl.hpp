#pragma once
// NetworkConnectionImpl: asks the platform's reachability monitor at every call; caches nothing.
// Shares the monitor with the dependency container; callable from any thread.

#include <memory>
#include <string>

#include "common/util/network_connection.hpp"
#include "zentavo/platform/reachability.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core {

class NetworkConnectionImpl final : public NetworkConnection {
 public:
  explicit NetworkConnectionImpl(std::shared_ptr<platform::Reachability> reachability)
      : reachability_(std::move(reachability)) {}

  // An answer that could not look at the interfaces says why at ERROR.
  bool isConnected() override {
    const platform::Reachability::Answer answer = reachability_->check();
    if (!answer.failure.empty())
      Log::error("Cannot tell whether a network connection is available: " + answer.failure);
    return answer.connected;
  }

 private:
  std::shared_ptr<platform::Reachability> reachability_;
};

}  // namespace zentavo::core
