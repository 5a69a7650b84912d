#pragma once
// Device: the device's facts, collected once by the platform layer and sent at registration. An
// immutable value: safe to read and copy from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/shared/common/interfaces/empty_capable.hpp"
#include "zentavo/shared/common/models/aid.hpp"
#include "zentavo/shared/common/models/base_location.hpp"
#include "zentavo/shared/common/models/os.hpp"
#include "zentavo/shared/data/entities/device_entity.hpp"

namespace zentavo::core {

class Identifiers;

class Device : public EmptyCapable {
 public:
  // Fields to replace in copy(). For an optional field, `.field = std::optional<T>()` clears it
  // (a bare std::nullopt means "keep").
  struct Changes {
    std::optional<std::optional<std::string>> applicationBundle = std::nullopt;
    std::optional<std::string> deviceSeed = std::nullopt;
    std::optional<std::vector<AID>> advertisingId = std::nullopt;
    std::optional<std::string> connectionType = std::nullopt;
    std::optional<std::optional<BaseLocation>> location = std::nullopt;
    std::optional<OS> os = std::nullopt;
    std::optional<std::int32_t> batteryLevel = std::nullopt;
    std::optional<std::int32_t> cameraCount = std::nullopt;
    std::optional<std::string> mdmID = std::nullopt;
    std::optional<std::string> telephonyCarrier = std::nullopt;
    std::optional<std::optional<std::string>> totalRam = std::nullopt;
    std::optional<std::optional<std::string>> buildId = std::nullopt;
    std::optional<std::int32_t> cpuCores = std::nullopt;
    std::optional<std::string> cpuType = std::nullopt;
    std::optional<std::string> country = std::nullopt;
    std::optional<std::string> language = std::nullopt;
    std::optional<std::string> locale = std::nullopt;
    std::optional<std::string> brand = std::nullopt;
    std::optional<std::string> model = std::nullopt;
  };

  Device(std::optional<std::string> applicationBundle, std::string deviceSeed,
         std::vector<AID> advertisingId, std::string connectionType,
         std::optional<BaseLocation> location, OS os, std::int32_t batteryLevel,
         std::int32_t cameraCount, std::string mdmID, std::string telephonyCarrier,
         std::optional<std::string> totalRam, std::optional<std::string> buildId,
         std::int32_t cpuCores, std::string cpuType, std::string country, std::string language,
         std::string locale, std::string brand, std::string model);

  // Every text "", every number -1, no identifier, location, RAM or build, no advertising
  // identifiers, and OS("", "", {google_services: "false", huawei_services: "false"}).
  // A new value per call.
  static Device empty();

  // The device identifier that the back end assigned.
  const std::optional<std::string>& applicationBundle() const { return applicationBundle_; }
  const std::string& deviceSeed() const { return deviceSeed_; }
  const std::vector<AID>& advertisingId() const { return advertisingId_; }
  const std::string& connectionType() const { return connectionType_; }
  // The location fix known when the facts were collected.
  const std::optional<BaseLocation>& location() const { return location_; }
  const OS& os() const { return os_; }
  std::int32_t batteryLevel() const { return batteryLevel_; }
  std::int32_t cameraCount() const { return cameraCount_; }
  const std::string& mdmID() const { return mdmID_; }
  const std::string& telephonyCarrier() const { return telephonyCarrier_; }
  const std::optional<std::string>& totalRam() const { return totalRam_; }
  const std::optional<std::string>& buildId() const { return buildId_; }
  std::int32_t cpuCores() const { return cpuCores_; }
  const std::string& cpuType() const { return cpuType_; }
  const std::string& country() const { return country_; }
  const std::string& language() const { return language_; }
  const std::string& locale() const { return locale_; }
  const std::string& brand() const { return brand_; }
  const std::string& model() const { return model_; }

  bool isEmpty() const override;
  Device copy(const Changes& changes) const;
  std::string toString() const;

  // The device-identity row to store, stamped with the current wall-clock time. Throws
  // std::invalid_argument("No device applicationBundle") when applicationBundle is absent; an
  // empty identifier counts as present.
  DeviceEntity toDeviceEntity() const;

  // JSON object in declaration order under the keys "application_bundle", "device_seed", ...;
  // absent optionals are null. Throws std::domain_error when the location holds a NaN or an
  // infinite number, which JSON cannot hold.
  nlohmann::ordered_json toJson() const;

  // The nineteen registration pairs: the members of the JSON form without "os",
  // "application_bundle", "location" and "advertising_id", in order, each valued by its JSON text
  // with the quotation marks removed (a text escaped as JSON escapes it, an integer in decimal,
  // an absent text as null), followed by os().toPair(). Throws std::domain_error, as toJson()
  // does, when the location holds a NaN or an infinite number.
  std::vector<std::pair<std::string, std::string>> toPairs() const;

  // The identity headers of the registration, in this order: "X-DeviceLastLocation" =
  // location.toMetadata(true) when there is a location (the empty location included),
  // "X-DeviceId" = applicationBundle when present (an empty one included), "X-UserId" = the
  // user identifier when it is not the empty text.
  std::vector<std::pair<std::string, std::string>> toMetadata(const Identifiers& identifiers) const;

  bool operator==(const Device&) const = default;

 private:
  std::optional<std::string> applicationBundle_;
  std::string deviceSeed_;
  std::vector<AID> advertisingId_;
  std::string connectionType_;
  std::optional<BaseLocation> location_;
  OS os_;
  std::int32_t batteryLevel_;
  std::int32_t cameraCount_;
  std::string mdmID_;
  std::string telephonyCarrier_;
  std::optional<std::string> totalRam_;
  std::optional<std::string> buildId_;
  std::int32_t cpuCores_;
  std::string cpuType_;
  std::string country_;
  std::string language_;
  std::string locale_;
  std::string brand_;
  std::string model_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::Device> {
  std::size_t operator()(const zentavo::core::Device& device) const noexcept;
};
