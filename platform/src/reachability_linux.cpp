#include "reachability_linux.hpp"

#include <cstdio>

namespace zentavo::platform::detail {

std::string reachabilityDebugLine(const NetworkPath& path) {
  std::string line = "[Reachability] connected: ";
  if (path.status != PathStatus::satisfied) {
    return line + "no";
  }
  line += "yes (";
  bool first = true;
  for (const auto& used : path.interfaces) {
    if (used.type == InterfaceType::loopback) {
      continue;
    }
    if (!first) {
      line += ", ";
    }
    first = false;
    line += used.name;
    line += ' ';
    line += toString(used.type);
  }
  return line + ")";
}

LinuxReachability::LinuxReachability(InterfaceInspector inspect, DebugSink debug)
    : inspect_(std::move(inspect)), debug_(std::move(debug)) {}

bool LinuxReachability::isConnected() {
  const NetworkPath path = NetworkPath::fromInterfaces(inspect_());
  if (debug_) {
    debug_(reachabilityDebugLine(path));
  }
  return path.status == PathStatus::satisfied;
}

void writeDebugLineToStandardError(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

}  // namespace zentavo::platform::detail
