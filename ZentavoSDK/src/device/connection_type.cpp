/*
 * Maps each connection type to the text the registration sends, and maps a network path to its
 * connection type through a fixed priority list.
 */
#include "device/connection_type.hpp"

#include <utility>

namespace zentavo::sdk {

std::string_view toString(ConnectionType type) {
  switch (type) {
    case ConnectionType::virtualOrUnknown:
      return "VirtualOrUnknown";
    case ConnectionType::wiFi:
      return "WiFi";
    case ConnectionType::cellular:
      return "Cellular";
    case ConnectionType::ethernet:
      return "Ethernet";
    case ConnectionType::loopback:
      return "Loopback";
    case ConnectionType::noConnection:
      return "NoConnection";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; it gives
  // the same text as virtualOrUnknown.
  return "VirtualOrUnknown";
}

ConnectionType connectionTypeOf(const platform::NetworkPath& path) {
  using platform::InterfaceType;
  if (path.status != platform::PathStatus::satisfied) {
    return ConnectionType::noConnection;
  }
  // The order settles paths that use several types: a path over both other and Wi-Fi gives
  // virtualOrUnknown, because other is tested first.
  static constexpr std::pair<InterfaceType, ConnectionType> kOrder[] = {
      {InterfaceType::other, ConnectionType::virtualOrUnknown},
      {InterfaceType::wifi, ConnectionType::wiFi},
      {InterfaceType::cellular, ConnectionType::cellular},
      {InterfaceType::wiredEthernet, ConnectionType::ethernet},
      {InterfaceType::loopback, ConnectionType::loopback},
  };
  for (const auto& [interfaceType, connectionType] : kOrder) {
    if (path.usesInterfaceType(interfaceType)) {
      return connectionType;
    }
  }
  return ConnectionType::virtualOrUnknown;
}

}  // namespace zentavo::sdk
