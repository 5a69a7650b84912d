#pragma once
// BaseLocation: one location fix. An immutable value: safe to read and copy from any thread.
// Equality compares the three floating-point fields by bit pattern (0.0 and -0.0 differ, a NaN
// equals a NaN with the same bits) and the others by value; the hash agrees with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/shared/common/interfaces/empty_capable.hpp"

namespace zentavo::core {

class BaseLocation : public EmptyCapable {
 public:
  // Fields to replace in copy(); the others are taken over.
  struct Changes {
    std::optional<double> latitude = std::nullopt;
    std::optional<double> longitude = std::nullopt;
    std::optional<float> accuracy = std::nullopt;
    std::optional<std::int64_t> timestamp = std::nullopt;
    std::optional<float> speed = std::nullopt;
    std::optional<std::string> provider = std::nullopt;
  };

  BaseLocation(double latitude, double longitude, float accuracy, std::int64_t timestamp,
               float speed, std::string provider);

  // (-1.0, -1.0, -1.0, -1, -1.0, ""): the location when there is no fix. A new value per call.
  static BaseLocation empty();

  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  // Horizontal accuracy in metres.
  float accuracy() const { return accuracy_; }
  // Milliseconds since 1970.
  std::int64_t timestamp() const { return timestamp_; }
  // Metres per second.
  float speed() const { return speed_; }
  // The source of the fix.
  const std::string& provider() const { return provider_; }

  bool isEmpty() const override;
  BaseLocation copy(const Changes& changes) const;
  std::string toString() const;
  // JSON object with keys equal to the field names. Throws std::domain_error for a NaN or an
  // infinite number, which JSON cannot hold.
  nlohmann::ordered_json toJson() const;

  // The location header text: "LAT:..;LON:..;ACC:..;TMP:..;SPD:..;TYP:..;FOR:true|false".
  // Latitude and longitude are rounded to 6 decimals and written from their 64-bit values,
  // accuracy and speed from their 32-bit values (numberText), the timestamp in decimal and the
  // provider unchanged. Never fails: a NaN is written as "NaN".
  std::string toMetadata(bool isForeground) const;

  bool operator==(const BaseLocation& other) const;

 private:
  double latitude_;
  double longitude_;
  float accuracy_;
  std::int64_t timestamp_;
  float speed_;
  std::string provider_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::BaseLocation> {
  std::size_t operator()(const zentavo::core::BaseLocation& location) const noexcept;
};
