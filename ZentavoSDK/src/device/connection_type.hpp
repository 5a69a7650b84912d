#pragma once
// ConnectionType: the kind of network connection the device uses, as the registration sends it.
// Plain values and pure functions: safe on any thread.

#include <string_view>

#include "zentavo/platform/network_path.hpp"

namespace zentavo::sdk {

enum class ConnectionType { virtualOrUnknown, wiFi, cellular, ethernet, loopback, noConnection };

// The text sent as the device's connection type: "VirtualOrUnknown", "WiFi", "Cellular",
// "Ethernet", "Loopback", "NoConnection".
std::string_view toString(ConnectionType type);

// The connection type of a network path: noConnection when it is not satisfied; otherwise the
// first interface type the path uses, tested in the order other, Wi-Fi, cellular, wired Ethernet,
// loopback (other gives virtualOrUnknown); virtualOrUnknown when it uses none of them.
ConnectionType connectionTypeOf(const platform::NetworkPath& path);

}  // namespace zentavo::sdk
