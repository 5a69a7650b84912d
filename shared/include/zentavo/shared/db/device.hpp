#pragma once
// Device: one row of the device-identity table, the columns in table order. Not the core's model
// of the same name. A plain value: safe to copy and read from any thread.

#include <cstdint>
#include <string>

namespace zentavo::core::db {

struct Device {
  std::string applicationBundle;
  std::string brand;
  std::string model;
  std::string deviceSeed;
  std::int64_t timestamp = 0;

  // "Device(applicationBundle=..., brand=..., model=..., deviceSeed=..., timestamp=...)".
  std::string toString() const;

  bool operator==(const Device&) const = default;
};

}  // namespace zentavo::core::db
