#pragma once
// NetworkConnection: whether a request can be attempted now. Asked before every call to the back
// end, from worker threads; implementations answer from any thread and cache nothing.

namespace zentavo::core {

class NetworkConnection {
 public:
  virtual ~NetworkConnection() = default;

  virtual bool isConnected() = 0;
};

}  // namespace zentavo::core
