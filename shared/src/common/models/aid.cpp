/*
 * Implements the AID value type. It offers a copy with per-field overrides, a text form, a JSON
 * object that names the type by its enum name, and a std::hash over the same three fields.
 */
#include "zentavo/shared/common/models/aid.hpp"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

AID::AID(AdvertisingIdType type, std::string id, bool limitAdTrackingEnabled)
    : type_(type), id_(std::move(id)), limitAdTrackingEnabled_(limitAdTrackingEnabled) {}

// Each field left unset in `changes` keeps its current value, so an empty Changes yields an
// identical copy.
AID AID::copy(const Changes& changes) const {
  return AID(changes.type.value_or(type_), changes.id.value_or(id_),
             changes.limitAdTrackingEnabled.value_or(limitAdTrackingEnabled_));
}

std::string AID::toString() const {
  return detail::TextForm("AID")
      .field("type", type_)
      .field("id", id_)
      .field("limitAdTrackingEnabled", limitAdTrackingEnabled_)
      .str();
}

nlohmann::ordered_json AID::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["type"] = std::string(enumName(type_));
  json["id"] = id_;
  json["limitAdTrackingEnabled"] = limitAdTrackingEnabled_;
  return json;
}

}  // namespace zentavo::core

// Hashes the same fields, in the same order, that toString shows.
std::size_t std::hash<zentavo::core::AID>::operator()(
    const zentavo::core::AID& aid) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(aid.type())
      .add(aid.id())
      .add(aid.limitAdTrackingEnabled())
      .value();
}
