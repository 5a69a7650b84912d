#pragma once

// The Linux battery: the first battery of the power-supply class (in name order) that powers the
// machine itself, read at each call. Supplies of another type (mains, USB) and batteries of
// peripherals (scope "Device": a wireless mouse, for example) are not the device's battery.

#include "zentavo/platform/battery.hpp"

#include <atomic>
#include <filesystem>
#include <optional>

namespace zentavo::platform::detail {

// The charge of the machine's battery under a power-supply folder, from 0.0 to 1.0 (its
// "capacity" percent divided by 100); nothing when there is none.
std::optional<float> batteryLevelIn(const std::filesystem::path& powerSupplyFolder);

class LinuxBattery final : public Battery {
 public:
  explicit LinuxBattery(std::filesystem::path powerSupplyFolder = "/sys/class/power_supply");

  void setMonitoringEnabled(bool enabled) override { monitoring_.store(enabled); }
  bool isMonitoringEnabled() const override { return monitoring_.load(); }
  float level() const override;

 private:
  const std::filesystem::path folder_;
  std::atomic<bool> monitoring_{false};
};

}  // namespace zentavo::platform::detail
