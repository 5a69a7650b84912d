/*
 * Names interface kinds and builds a network path from an inspection. The path keeps only
 * interfaces that are running with a routable address, and it is satisfied once any of them is not
 * loopback.
 */
#include "zentavo/platform/network_path.hpp"

#include <algorithm>

namespace zentavo::platform {

std::string_view toString(InterfaceType type) {
  switch (type) {
    case InterfaceType::other:
      return "other";
    case InterfaceType::wifi:
      return "wifi";
    case InterfaceType::cellular:
      return "cellular";
    case InterfaceType::wiredEthernet:
      return "wiredEthernet";
    case InterfaceType::loopback:
      return "loopback";
  }
  // Reached only for a value outside the listed enumerators.
  return "other";
}

NetworkPath NetworkPath::fromInterfaces(const std::vector<NetworkInterface>& all) {
  NetworkPath path;
  for (const auto& candidate : all) {
    if (candidate.running && candidate.hasAddress) {
      path.interfaces.push_back(candidate);
      // A path made only of loopback interfaces still lists them but keeps its default status.
      if (candidate.type != InterfaceType::loopback) {
        path.status = PathStatus::satisfied;
      }
    }
  }
  return path;
}

bool NetworkPath::usesInterfaceType(InterfaceType type) const {
  return std::any_of(interfaces.begin(), interfaces.end(),
                     [type](const NetworkInterface& used) { return used.type == type; });
}

}  // namespace zentavo::platform
