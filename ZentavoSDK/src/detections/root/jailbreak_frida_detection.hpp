#pragma once
// JailbreakFridaDetection: tries the local TCP port of a dynamic-instrumentation server. Owned by
// the manager's operation list; detect() runs on worker threads, possibly on two at once, and
// holds its thread for one connect to the local host, bounded by CONNECT_BOUND.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "zentavo/shared/detections/root/jailbreak_frida_operation.hpp"

namespace zentavo::sdk {

class JailbreakFridaDetection final : public core::JailbreakFridaOperation {
 public:
  static constexpr std::string_view ADDRESS = "127.0.0.1";
  static constexpr std::uint16_t PORT = 27042;
  // A connect to the local host is answered at once; one that is not (a port whose packets are
  // dropped) counts as failed after this long rather than holding a worker for minutes.
  static constexpr std::chrono::milliseconds CONNECT_BOUND{1000};

  explicit JailbreakFridaDetection(core::Configurations configurations);

  // A detection that tries `port` on ADDRESS instead of PORT.
  static std::unique_ptr<JailbreakFridaDetection> createForTesting(
      core::Configurations configurations, std::uint16_t port);

  // Status false when something accepts a TCP connection on ADDRESS and the port.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  JailbreakFridaDetection(core::Configurations configurations, std::uint16_t port);

  const std::uint16_t port_;
};

}  // namespace zentavo::sdk
