#pragma once

// The one inspection of the system's network interfaces that both the reachability monitor and
// the path monitor use: getifaddrs for the state and addresses, /sys/class/net for the kinds.

#include "zentavo/platform/network_path.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::platform::detail {

using InterfaceInspector = std::function<std::vector<NetworkInterface>()>;

// The kind of the interface name under a /sys/class/net folder: loopback (type 772); Wi-Fi (a
// "wireless" or "phy80211" entry); cellular (DEVTYPE=wwan in its uevent); wired Ethernet (type 1
// that is not a tap device, which has "tun_flags"); everything else (tun, tap, ppp, WireGuard, an
// unreadable entry) is other.
InterfaceType interfaceTypeFromSysfs(const std::filesystem::path& sysClassNet,
                                     std::string_view name);

// Whether an address reaches beyond its own link: IPv4 other than 0.0.0.0 and 169.254.0.0/16;
// IPv6 other than :: and fe80::/10. Bytes in network order.
bool isRoutableIpv4(const std::array<std::uint8_t, 4>& address);
bool isRoutableIpv6(const std::array<std::uint8_t, 16>& address);

// The kinds of the interfaces seen so far, by name and index. An interface keeps its kind as long
// as it exists, and one made again under the same name gets a new index, so that the kind of each
// interface is read once rather than at every inspection. Safe to use from any thread.
class InterfaceTypeCache {
 public:
  // With more interfaces than this seen, all are forgotten and read again.
  static constexpr std::size_t kMostEntries = 64;

  // The kind of the interface `name` with index `index`: the one known, or what `read` says.
  InterfaceType typeOf(std::string_view name, int index,
                       const std::function<InterfaceType()>& read);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, int>, InterfaceType> known_;  // guarded by mutex_
};

// Every interface of the system, in the order the system lists them. With a cache, the kind of an
// interface whose index the system gives is read once. When the list cannot be read, none is
// given and `failure`, if given, tells why ("cannot read the network interfaces: <errno text>").
std::vector<NetworkInterface> inspectNetworkInterfaces(
    const std::filesystem::path& sysClassNet = "/sys/class/net",
    InterfaceTypeCache* cache = nullptr, std::string* failure = nullptr);

// An inspection with the reason why it saw nothing, when it could not read the interfaces.
struct InterfaceInspection {
  std::vector<NetworkInterface> interfaces;
  std::string failure;
};
using CheckedInterfaceInspector = std::function<InterfaceInspection()>;

}  // namespace zentavo::platform::detail
