#pragma once
// NetworkConnectionImpl: asks the platform's reachability monitor at every call; caches nothing.
// Shares the monitor with the dependency container; callable from any thread.

#include <memory>

#include "common/util/network_connection.hpp"
#include "zentavo/platform/reachability.hpp"

namespace zentavo::core {

class NetworkConnectionImpl final : public NetworkConnection {
 public:
  explicit NetworkConnectionImpl(std::shared_ptr<platform::Reachability> reachability)
      : reachability_(std::move(reachability)) {}

  bool isConnected() override { return reachability_->isConnected(); }

 private:
  std::shared_ptr<platform::Reachability> reachability_;
};

}  // namespace zentavo::core
