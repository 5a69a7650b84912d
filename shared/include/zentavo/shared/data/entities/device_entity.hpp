#pragma once
// DeviceEntity: one row of the device-identity table; the row with the greatest timestamp holds
// the current device identifier. An immutable value: safe to read and copy from any thread.

#include <cstdint>
#include <string>
#include <utility>

#include "zentavo/shared/db/device.hpp"

namespace zentavo::core {

class DeviceEntity {
 public:
  DeviceEntity(std::string applicationBundle, std::string brand, std::string model,
               std::string deviceSeed, std::int64_t timestamp)
      : applicationBundle_(std::move(applicationBundle)),
        brand_(std::move(brand)),
        model_(std::move(model)),
        deviceSeed_(std::move(deviceSeed)),
        timestamp_(timestamp) {}

  // The empty texts and -1 as timestamp.
  static DeviceEntity empty() { return DeviceEntity("", "", "", "", -1); }

  // The device identifier that the back end assigned.
  const std::string& applicationBundle() const { return applicationBundle_; }
  const std::string& brand() const { return brand_; }
  const std::string& model() const { return model_; }
  const std::string& deviceSeed() const { return deviceSeed_; }
  // Milliseconds since 1970 when the row was made.
  std::int64_t timestamp() const { return timestamp_; }

  std::string toString() const;

  // The table row with the same five fields.
  db::Device toDbDevice() const {
    return db::Device{applicationBundle_, brand_, model_, deviceSeed_, timestamp_};
  }

  bool operator==(const DeviceEntity&) const = default;

 private:
  std::string applicationBundle_;
  std::string brand_;
  std::string model_;
  std::string deviceSeed_;
  std::int64_t timestamp_;
};

}  // namespace zentavo::core
