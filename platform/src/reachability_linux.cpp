/*
 * Turns an interface inspection into a connected-or-not answer. check asks the inspector on every
 * call, builds a network path from the listed interfaces, hands a debug line to the sink when one
 * is set, and returns the verdict. The inspection's failure text goes into the answer only when
 * not connected. isConnected is check without the reason, and the first constructor wraps a plain
 * inspector as a checked one whose failure is always empty.
 */
#include "reachability_linux.hpp"

#include <cstdio>

#include "zentavo/base/terminal_text.hpp"

namespace zentavo::platform::detail {

std::string reachabilityDebugLine(const NetworkPath& path, const std::string& failure) {
  std::string line = "[Reachability] connected: ";
  if (path.status != PathStatus::satisfied) {
    return failure.empty() ? line + "no" : line + "no (" + terminalText(failure) + ")";
  }
  line += "yes (";
  bool first = true;
  for (const auto& used : path.interfaces) {
    // Loopback is left out of the line; `first` tracks whether a comma is due, so only interfaces
    // actually written are separated.
    if (used.type == InterfaceType::loopback) {
      continue;
    }
    if (!first) {
      line += ", ";
    }
    first = false;
    // An interface's name is anyone's choice: escaped like every outside text on the console.
    line += terminalText(used.name);
    line += ' ';
    line += toString(used.type);
  }
  return line + ")";
}

LinuxReachability::LinuxReachability(InterfaceInspector inspect, DebugSink debug)
    : LinuxReachability(CheckedInterfaceInspector([inspect = std::move(inspect)] {
                          return InterfaceInspection{inspect(), {}};
                        }),
                        std::move(debug)) {}

LinuxReachability::LinuxReachability(CheckedInterfaceInspector inspect, DebugSink debug)
    : inspect_(std::move(inspect)), debug_(std::move(debug)) {}

bool LinuxReachability::isConnected() {
  return check().connected;
}

Reachability::Answer LinuxReachability::check() {
  InterfaceInspection inspection = inspect_();
  const NetworkPath path = NetworkPath::fromInterfaces(inspection.interfaces);
  if (debug_) {
    debug_(reachabilityDebugLine(path, inspection.failure));
  }
  const bool connected = path.status == PathStatus::satisfied;
  // The inspection is not used again, so its failure text is moved out; a connected answer always
  // carries an empty one.
  return Answer{connected, connected ? std::string() : std::move(inspection.failure)};
}

void writeDebugLineToStandardError(std::string_view line) {
  // The newline is joined to the line before the single fwrite, so the two are not written
  // separately.
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

}  // namespace zentavo::platform::detail
