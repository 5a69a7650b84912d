#pragma once

// The Linux reachability monitor: asks the interface inspection at every call. Made with debug
// output, it writes one line per answer to its debug sink (standard error unless given).

#include "network_interfaces_linux.hpp"
#include "zentavo/platform/reachability.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {

using DebugSink = std::function<void(std::string_view line)>;

// "[Reachability] connected: yes (eth0 wiredEthernet, wlan0 wifi)" or
// "[Reachability] connected: no", followed by " (<failure>)" when the interfaces could not be read.
// The names and the failure are escaped as the console writers escape outside text
// (zentavo::terminalText): the line reaches standard error even with debug logging off.
std::string reachabilityDebugLine(const NetworkPath& path, const std::string& failure = {});

class LinuxReachability final : public Reachability {
 public:
  // An empty sink means no debug output.
  LinuxReachability(InterfaceInspector inspect, DebugSink debug);
  LinuxReachability(CheckedInterfaceInspector inspect, DebugSink debug);

  bool isConnected() override;
  Answer check() override;

 private:
  CheckedInterfaceInspector inspect_;
  DebugSink debug_;
};

// Writes a line to standard error in one piece.
void writeDebugLineToStandardError(std::string_view line);

}  // namespace zentavo::platform::detail
