#pragma once

// Battery: the device's battery as the phone's device object shows it: a level that is known
// only while battery monitoring is switched on. Implementations are safe to call from any thread;
// the switch is one process-wide setting of the platform's instance.

namespace zentavo::platform {

class Battery {
 public:
  virtual ~Battery() = default;

  // Switches battery monitoring on or off; it stays as set until the next call.
  virtual void setMonitoringEnabled(bool enabled) = 0;
  virtual bool isMonitoringEnabled() const = 0;

  // The charge from 0.0 (empty) to 1.0 (full); -1.0 when it is unknown (no battery) or while
  // monitoring is off.
  virtual float level() const = 0;
};

}  // namespace zentavo::platform
