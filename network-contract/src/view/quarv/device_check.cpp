/*
 * Describes one check a device is to run: a check type, a text map of configuration and an
 * optional OS version range. fromJson requires only check_type and reads configuration and
 * os_version as optional members. toJson omits configuration when the map is empty and os_version
 * when the range is absent. The nested range is converted by OsVersionRange's own fromJson and
 * toJson, so its bounds follow that type's null rules.
 */
#include "zentavo/network-contract/view/quarv/device_check.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kCheckType = "check_type";
constexpr std::string_view kConfiguration = "configuration";
constexpr std::string_view kOsVersion = "os_version";
}  // namespace

DeviceCheck::DeviceCheck(std::string checkType, TextMap configuration,
                         std::optional<OsVersionRange> osVersion)
    : checkType_(std::move(checkType)),
      configuration_(std::move(configuration)),
      osVersion_(std::move(osVersion)) {}

DeviceCheck DeviceCheck::copy(const Changes& changes) const {
  return DeviceCheck(changes.checkType.value_or(checkType_),
                     changes.configuration.value_or(configuration_),
                     changes.osVersion.value_or(osVersion_));
}

std::string DeviceCheck::toString() const {
  return record_support::TextForm("DeviceCheck")
      .field("checkType", checkType_)
      .field("configuration", configuration_)
      .field("osVersion", osVersion_)
      .str();
}

DeviceCheck DeviceCheck::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  // optionalObject decodes os_version through OsVersionRange::fromJson only when the member is
  // there.
  return DeviceCheck(members.text(kCheckType), members.optionalTextMap(kConfiguration),
                     members.optionalObject<OsVersionRange>(kOsVersion));
}

nlohmann::ordered_json DeviceCheck::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kCheckType] = checkType_;
  // An empty map is left out of the output rather than written as {}, so decoding that JSON gives
  // whatever optionalTextMap returns for a missing member.
  if (!configuration_.empty())
    json[kConfiguration] = json_members::toJsonObject(configuration_);
  if (osVersion_)
    json[kOsVersion] = osVersion_->toJson();
  return json;
}

std::ostream& operator<<(std::ostream& out, const DeviceCheck& check) {
  return out << check.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::DeviceCheck>::operator()(
    const zentavo::client::DeviceCheck& check) const noexcept {
  // No hashOf overload takes TextMap, so configuration() falls to the generic template, which
  // calls std::hash<TextMap>.
  return zentavo::client::record_support::hashFields(check.checkType(), check.configuration(),
                                                     check.osVersion());
}
