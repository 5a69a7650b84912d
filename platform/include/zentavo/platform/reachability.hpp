#pragma once

// Reachability: answers, at the moment it is asked, whether a network connection is available
// (an interface other than loopback is running with an address). Nothing is cached. Safe to call
// from any thread; the call reads the system's interfaces, so it belongs off the main queue.

namespace zentavo::platform {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool isConnected() = 0;
};

}  // namespace zentavo::platform
