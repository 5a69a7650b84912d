#pragma once
// The five interface-name detections: each reports a VPN or tunnel interface whose name begins
// with its operation's network-name prefix in the scoped proxy settings. Owned by the manager's
// operation list; detect() runs on worker threads, possibly on two at once, and touches only
// immutable members and the settings.

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "detections/vpn/scoped_interface.hpp"
#include "zentavo/platform/proxy_settings.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_ipsec_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_ppp_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_tap_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_tun_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_utun_operation.hpp"

namespace zentavo::sdk {

// Status false when a scoped interface name begins with `Prefix`.
template <class Operation, const std::string_view& Prefix>
class InterfaceNameDetection : public Operation {
 public:
  explicit InterfaceNameDetection(core::Configurations configurations,
                                  std::shared_ptr<const platform::ProxySettings> proxySettings =
                                      platform::ProxySettings::system())
      : proxySettings_(std::move(proxySettings)) {
    this->setConfigurations(std::move(configurations));
  }

  void detect(core::TriggeredBy triggeredBy, core::CheckOperation::Completion completion) final {
    const bool found = hasScopedInterface(*proxySettings_, Prefix);
    completion(core::CheckResult(!found, this->type(), std::nullopt, 0, triggeredBy));
  }

 private:
  const std::shared_ptr<const platform::ProxySettings> proxySettings_;
};

class VPNNetworkPPPDetection final
    : public InterfaceNameDetection<core::VpnNetworkPPPOperation,
                                    core::VpnNetworkPPPOperation::PPP_NETWORK_NAME> {
 public:
  using InterfaceNameDetection::InterfaceNameDetection;
};

class VPNNetworkTUNDetection final
    : public InterfaceNameDetection<core::VpnNetworkTUNOperation,
                                    core::VpnNetworkTUNOperation::TUN_NETWORK_NAME> {
 public:
  using InterfaceNameDetection::InterfaceNameDetection;
};

class VPNNetworkUTUNDetection final
    : public InterfaceNameDetection<core::VpnNetworkUTUNOperation,
                                    core::VpnNetworkUTUNOperation::UTUN_NETWORK_NAME> {
 public:
  using InterfaceNameDetection::InterfaceNameDetection;
};

class VPNNetworkTAPDetection final
    : public InterfaceNameDetection<core::VpnNetworkTAPOperation,
                                    core::VpnNetworkTAPOperation::TAP_NETWORK_NAME> {
 public:
  using InterfaceNameDetection::InterfaceNameDetection;
};

class VPNNetworkIPSECDetection final
    : public InterfaceNameDetection<core::VpnNetworkIPSECOperation,
                                    core::VpnNetworkIPSECOperation::IPSEC_NETWORK_NAME> {
 public:
  using InterfaceNameDetection::InterfaceNameDetection;
};

}  // namespace zentavo::sdk
