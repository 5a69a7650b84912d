/*
 * Holds an OS version range whose lower and upper bounds are each an optional 32-bit integer. Both
 * bounds are always written, as JSON null when absent, and read back with nullableInt32, so the
 * JSON object always carries min_version and max_version. Nothing relates the two bounds to each
 * other, so a minimum above the maximum is stored as given. DeviceCheck nests this type as its
 * os_version member.
 */
#include "zentavo/network-contract/view/quarv/os_version_range.hpp"

#include <ostream>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kMinVersion = "min_version";
constexpr std::string_view kMaxVersion = "max_version";

// Turns one bound into a JSON number or into JSON null. Both keys use it, so they encode alike.
nlohmann::ordered_json boundJson(const std::optional<std::int32_t>& bound) {
  return bound ? nlohmann::ordered_json(*bound) : nlohmann::ordered_json(nullptr);
}
}  // namespace

OsVersionRange::OsVersionRange(std::optional<std::int32_t> minVersion,
                               std::optional<std::int32_t> maxVersion)
    : minVersion_(minVersion), maxVersion_(maxVersion) {}

OsVersionRange OsVersionRange::copy(const Changes& changes) const {
  return OsVersionRange(changes.minVersion.value_or(minVersion_),
                        changes.maxVersion.value_or(maxVersion_));
}

std::string OsVersionRange::toString() const {
  return record_support::TextForm("OsVersionRange")
      .field("minVersion", minVersion_)
      .field("maxVersion", maxVersion_)
      .str();
}

OsVersionRange OsVersionRange::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  // nullableInt32 maps a JSON null to an empty optional, mirroring boundJson on the write side.
  return OsVersionRange(members.nullableInt32(kMinVersion), members.nullableInt32(kMaxVersion));
}

nlohmann::ordered_json OsVersionRange::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kMinVersion] = boundJson(minVersion_);
  json[kMaxVersion] = boundJson(maxVersion_);
  return json;
}

std::ostream& operator<<(std::ostream& out, const OsVersionRange& range) {
  return out << range.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::OsVersionRange>::operator()(
    const zentavo::client::OsVersionRange& range) const noexcept {
  // An absent bound contributes 0 and a present bound contributes its hash plus 1. The bounds are
  // combined in min-then-max order, so swapping them changes the hash.
  return zentavo::client::record_support::hashFields(range.minVersion(), range.maxVersion());
}
