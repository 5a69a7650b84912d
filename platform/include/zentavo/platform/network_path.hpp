#pragma once

// NetworkPath: what the device's network looks like at one moment: the interfaces that can carry
// traffic, each with its kind, and whether a request can go out at all. A plain value.

#include <string>
#include <string_view>
#include <vector>

namespace zentavo::platform {

enum class InterfaceType { other, wifi, cellular, wiredEthernet, loopback };

// "other", "wifi", "cellular", "wiredEthernet", "loopback".
std::string_view toString(InterfaceType type);

struct NetworkInterface {
  std::string name;
  InterfaceType type = InterfaceType::other;
  // True when the interface is up and the kernel sees it running (IFF_UP and IFF_RUNNING: a
  // carrier is present, or the driver does not tell). An interface without carrier, such as a
  // tun that no process holds or a veth whose peer is down, is up but not running.
  bool running = false;
  // True when the interface holds an address that can carry traffic beyond its own link (link-
  // local addresses do not count).
  bool hasAddress = false;

  bool operator==(const NetworkInterface&) const = default;
};

enum class PathStatus { satisfied, unsatisfied };

struct NetworkPath {
  PathStatus status = PathStatus::unsatisfied;
  // The interfaces that are running with an address, loopback included.
  std::vector<NetworkInterface> interfaces;

  // The path of a set of interfaces: satisfied when an interface other than loopback is running
  // with an address.
  static NetworkPath fromInterfaces(const std::vector<NetworkInterface>& all);

  bool usesInterfaceType(InterfaceType type) const;

  bool operator==(const NetworkPath&) const = default;
};

}  // namespace zentavo::platform
