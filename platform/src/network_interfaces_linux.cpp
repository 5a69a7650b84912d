/*
 * Lists the system's network interfaces with getifaddrs and classifies each one from its entries
 * under a sysfs class-net folder. getifaddrs gives several entries per interface, and
 * inspectNetworkInterfaces merges them into one record per name. An interface counts as running
 * when any entry has both up and running flags, and as having an address when any entry holds a
 * routable IPv4 or IPv6 address. Kinds come from interfaceTypeFromSysfs, optionally through
 * InterfaceTypeCache, which is keyed by name and link-layer index.
 */
#include "network_interfaces_linux.hpp"

#include "file_util.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace zentavo::platform::detail {
namespace {

constexpr int kArpEther = 1;
constexpr int kArpLoopback = 772;

// lstat does not follow links, so a symbolic link counts as present even when its target is
// missing.
bool entryExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// from_chars reads the leading digits and stops at the first other character, so "772\n" gives
// 772. Unreadable, empty, non-numeric or out-of-range content gives nothing.
std::optional<int> readNumber(const std::filesystem::path& path) {
  const auto content = readFile(path);
  if (!content) {
    return std::nullopt;
  }
  int value = 0;
  const auto* begin = content->data();
  const auto* end = begin + content->size();
  const auto [last, error] = std::from_chars(begin, end, value);
  if (error != std::errc{} || last == begin) {
    return std::nullopt;
  }
  return value;
}

bool isWwan(const std::filesystem::path& folder) {
  const auto uevent = readFile(folder / "uevent");
  if (!uevent) {
    return false;
  }
  std::string_view rest = *uevent;
  // Each line must match exactly; a last line without a trailing newline is still compared before
  // the loop ends.
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (rest.substr(0, end) == "DEVTYPE=wwan") {
      return true;
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

InterfaceType interfaceTypeFromSysfs(const std::filesystem::path& sysClassNet,
                                     std::string_view name) {
  // Interface names never hold "/", but the name is outside input to a path: check it.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return InterfaceType::other;
  }
  // The folder exists only when that interface exists, so a vanished interface fails the type read
  // and becomes other.
  const auto folder = sysClassNet / std::string(name);
  const auto type = readNumber(folder / "type");
  if (!type) {
    return InterfaceType::other;
  }
  // The checks run in a set order, so a wireless device that also reports type 1 is classed as
  // Wi-Fi rather than wired Ethernet.
  if (*type == kArpLoopback) {
    return InterfaceType::loopback;
  }
  if (entryExists(folder / "wireless") || entryExists(folder / "phy80211")) {
    return InterfaceType::wifi;
  }
  if (isWwan(folder)) {
    return InterfaceType::cellular;
  }
  // Type 1 with a tun_flags entry is a tap device and falls through to other.
  if (*type == kArpEther && !entryExists(folder / "tun_flags")) {
    return InterfaceType::wiredEthernet;
  }
  return InterfaceType::other;
}

bool isRoutableIpv4(const std::array<std::uint8_t, 4>& address) {
  const bool unspecified =
      std::all_of(address.begin(), address.end(), [](auto b) { return b == 0; });
  const bool linkLocal = address[0] == 169 && address[1] == 254;
  return !unspecified && !linkLocal;
}

bool isRoutableIpv6(const std::array<std::uint8_t, 16>& address) {
  const bool unspecified =
      std::all_of(address.begin(), address.end(), [](auto b) { return b == 0; });
  // Comparing the top two bits of the second byte covers fe80 through febf, so fe80:: is
  // link-local and fec0:: is not.
  const bool linkLocal = address[0] == 0xfe && (address[1] & 0xc0) == 0x80;
  return !unspecified && !linkLocal;
}

// The lookup and the insert take the lock separately, so a slow sysfs read never blocks other
// threads. Two threads may read the same interface at once; the second emplace leaves the first
// result in place.
InterfaceType InterfaceTypeCache::typeOf(std::string_view name, int index,
                                         const std::function<InterfaceType()>& read) {
  std::pair<std::string, int> key(std::string(name), index);
  {
    std::lock_guard lock(mutex_);
    const auto found = known_.find(key);
    if (found != known_.end()) {
      return found->second;
    }
  }
  const InterfaceType type = read();
  std::lock_guard lock(mutex_);
  // Rather than evicting one entry, a full map is emptied, so it never holds more than
  // kMostEntries.
  if (known_.size() >= kMostEntries) {
    known_.clear();
  }
  known_.emplace(std::move(key), type);
  return type;
}

std::vector<NetworkInterface> inspectNetworkInterfaces(const std::filesystem::path& sysClassNet,
                                                       InterfaceTypeCache* cache,
                                                       std::string* failure) {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* list = nullptr;
  // On failure the list is empty and errno is read right away, before anything else can change it.
  if (::getifaddrs(&list) != 0) {
    if (failure != nullptr) {
      *failure = "cannot read the network interfaces: " + std::generic_category().message(errno);
    }
    return interfaces;
  }
  // The link-layer entries carry each interface's index.
  std::vector<std::pair<std::string_view, int>> indexes;
  // The names viewed here point into the getifaddrs list and stay valid only until freeifaddrs at
  // the end.
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name != nullptr && entry->ifa_addr != nullptr &&
        entry->ifa_addr->sa_family == AF_PACKET) {
      sockaddr_ll link{};
      // Copying the bytes into a local sockaddr_ll avoids reading the link-layer fields through a
      // cast pointer.
      std::memcpy(&link, entry->ifa_addr, sizeof link);
      indexes.emplace_back(entry->ifa_name, link.sll_ifindex);
    }
  }
  auto typeOf = [&](std::string_view name) {
    auto read = [&] { return interfaceTypeFromSysfs(sysClassNet, name); };
    const auto index = std::find_if(indexes.begin(), indexes.end(),
                                    [name](const auto& known) { return known.first == name; });
    // Without a cache, or without a link-layer entry giving the name's index, sysfs is read at
    // each inspection.
    return cache != nullptr && index != indexes.end() ? cache->typeOf(name, index->second, read)
                                                      : read();
  };
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) {
      continue;
    }
    const std::string_view name = entry->ifa_name;
    // The first entry for a name creates its record in place, so the result keeps the order in
    // which the system first lists each name.
    auto it = std::find_if(interfaces.begin(), interfaces.end(),
                           [name](const NetworkInterface& known) { return known.name == name; });
    if (it == interfaces.end()) {
      interfaces.push_back(NetworkInterface{std::string(name), typeOf(name), false, false});
      it = std::prev(interfaces.end());
    }
    constexpr unsigned kRunning = IFF_UP | IFF_RUNNING;
    // Both flags are required: an interface that is up but has no carrier does not count as
    // running.
    it->running = it->running || (entry->ifa_flags & kRunning) == kRunning;

    const sockaddr* address = entry->ifa_addr;
    if (address == nullptr) {
      continue;
    }
    if (address->sa_family == AF_INET) {
      sockaddr_in ipv4{};
      std::memcpy(&ipv4, address, sizeof ipv4);
      std::array<std::uint8_t, 4> bytes{};
      std::memcpy(bytes.data(), &ipv4.sin_addr, bytes.size());
      it->hasAddress = it->hasAddress || isRoutableIpv4(bytes);
    } else if (address->sa_family == AF_INET6) {
      sockaddr_in6 ipv6{};
      std::memcpy(&ipv6, address, sizeof ipv6);
      std::array<std::uint8_t, 16> bytes{};
      std::memcpy(bytes.data(), &ipv6.sin6_addr, bytes.size());
      it->hasAddress = it->hasAddress || isRoutableIpv6(bytes);
    }
  }
  ::freeifaddrs(list);
  return interfaces;
}

}  // namespace zentavo::platform::detail
