#pragma once

#include <string>

// Reachability: answers, at the moment it is asked, whether a network connection is available
// (an interface other than loopback is running with an address). Nothing is cached. Safe to call
// from any thread; the call reads the system's interfaces, so it belongs off the main queue.

namespace zentavo::platform {

class Reachability {
 public:
  // One answer, with the system's reason when the interfaces could not be read at all (e.g. "cannot
  // read the network interfaces: Too many open files"); empty when they were read.
  struct Answer {
    bool connected = false;
    std::string failure;
  };

  virtual ~Reachability() = default;
  virtual bool isConnected() = 0;
  // As isConnected(), with the reason of an answer that could not look.
  virtual Answer check() { return Answer{isConnected(), {}}; }
};

}  // namespace zentavo::platform
