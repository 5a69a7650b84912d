/*
 * Implements BaseLocation, a position fix made of coordinates, accuracy, time, speed and provider.
 * The all-empty instance from empty() marks "no location", and isEmpty() detects it through a
 * bitwise operator==. toJson passes each floating field through jsonNumber. toMetadata renders a
 * compact semicolon-separated header text, with the coordinates rounded to six decimals.
 */
#include "zentavo/shared/common/models/base_location.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/models/json_numbers.hpp"
#include "common/util/empty.hpp"
#include "common/util/hash_builder.hpp"
#include "common/util/number_text.hpp"
#include "common/util/round.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

BaseLocation::BaseLocation(double latitude, double longitude, float accuracy,
                           std::int64_t timestamp, float speed, std::string provider)
    : latitude_(latitude),
      longitude_(longitude),
      accuracy_(accuracy),
      timestamp_(timestamp),
      speed_(speed),
      provider_(std::move(provider)) {}

// Built from core::empty of each field's type. isEmpty() compares against a fresh instance, so any
// location equal to it bit for bit counts as empty.
BaseLocation BaseLocation::empty() {
  return BaseLocation(core::empty<double>(), core::empty<double>(), core::empty<float>(),
                      core::empty<std::int64_t>(), core::empty<float>(),
                      core::empty<std::string>());
}

bool BaseLocation::isEmpty() const {
  return *this == empty();
}

BaseLocation BaseLocation::copy(const Changes& changes) const {
  return BaseLocation(changes.latitude.value_or(latitude_), changes.longitude.value_or(longitude_),
                      changes.accuracy.value_or(accuracy_), changes.timestamp.value_or(timestamp_),
                      changes.speed.value_or(speed_), changes.provider.value_or(provider_));
}

std::string BaseLocation::toString() const {
  return detail::TextForm("BaseLocation")
      .field("latitude", latitude_)
      .field("longitude", longitude_)
      .field("accuracy", accuracy_)
      .field("timestamp", timestamp_)
      .field("speed", speed_)
      .field("provider", provider_)
      .str();
}

nlohmann::ordered_json BaseLocation::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  // Each floating field goes through jsonNumber with its name, which refuses a non-finite value.
  // The integer timestamp and the provider text go in directly.
  json["latitude"] = detail::jsonNumber(latitude_, "latitude");
  json["longitude"] = detail::jsonNumber(longitude_, "longitude");
  json["accuracy"] = detail::jsonNumber(accuracy_, "accuracy");
  json["timestamp"] = timestamp_;
  json["speed"] = detail::jsonNumber(speed_, "speed");
  json["provider"] = provider_;
  return json;
}

// Compares floating fields by their bit patterns. A NaN therefore equals an identical NaN, which
// keeps empty() equal to itself whatever it holds, while 0.0 and -0.0 differ.
bool BaseLocation::operator==(const BaseLocation& other) const {
  return std::bit_cast<std::uint64_t>(latitude_) == std::bit_cast<std::uint64_t>(other.latitude_) &&
         std::bit_cast<std::uint64_t>(longitude_) ==
             std::bit_cast<std::uint64_t>(other.longitude_) &&
         std::bit_cast<std::uint32_t>(accuracy_) == std::bit_cast<std::uint32_t>(other.accuracy_) &&
         timestamp_ == other.timestamp_ &&
         std::bit_cast<std::uint32_t>(speed_) == std::bit_cast<std::uint32_t>(other.speed_) &&
         provider_ == other.provider_;
}

std::string BaseLocation::toMetadata(bool isForeground) const {
  constexpr std::int32_t kDecimals = 6;
  std::string text;
  // Only the coordinates are rounded, to six decimals: latitude 45.1234567 becomes 45.123457
  // before numberText renders it. Accuracy and speed are printed unrounded.
  text += "LAT:" + numberText(round(latitude_, kDecimals));
  text += ";LON:" + numberText(round(longitude_, kDecimals));
  text += ";ACC:" + numberText(accuracy_);
  text += ";TMP:" + std::to_string(timestamp_);
  text += ";SPD:" + numberText(speed_);
  text += ";TYP:" + provider_;
  text += isForeground ? ";FOR:true" : ";FOR:false";
  return text;
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::BaseLocation>::operator()(
    const zentavo::core::BaseLocation& location) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(location.latitude())
      .add(location.longitude())
      .add(location.accuracy())
      .add(location.timestamp())
      .add(location.speed())
      .add(location.provider())
      .value();
}
