/*
 * Holds a device response: an application bundle name, the list of DeviceCheck entries and a text
 * map of configuration. fromJson requires the bundle and the checks list and reads configuration
 * as optional. toJson always writes the bundle and a checks array, even an empty one, but omits
 * configuration when the map has no entries. Each check is converted by DeviceCheck's own methods,
 * so its optional members follow that type's rules.
 */
#include "zentavo/network-contract/view/quarv/device_response.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kApplicationBundle = "application_bundle";
constexpr std::string_view kChecks = "checks";
constexpr std::string_view kConfiguration = "configuration";
}  // namespace

DeviceResponse::DeviceResponse(std::string applicationBundle, std::vector<DeviceCheck> checks,
                               TextMap configuration)
    : applicationBundle_(std::move(applicationBundle)),
      checks_(std::move(checks)),
      configuration_(std::move(configuration)) {}

DeviceResponse DeviceResponse::copy(const Changes& changes) const {
  return DeviceResponse(changes.applicationBundle.value_or(applicationBundle_),
                        changes.checks.value_or(checks_),
                        changes.configuration.value_or(configuration_));
}

std::string DeviceResponse::toString() const {
  return record_support::TextForm("DeviceResponse")
      .field("applicationBundle", applicationBundle_)
      .field("checks", checks_)
      .field("configuration", configuration_)
      .str();
}

DeviceResponse DeviceResponse::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return DeviceResponse(members.text(kApplicationBundle), members.list<DeviceCheck>(kChecks),
                        members.optionalTextMap(kConfiguration));
}

nlohmann::ordered_json DeviceResponse::toJson() const {
  // The checks array is built first and then moved in. The keys still go in as bundle, checks,
  // configuration, and ordered_json keeps that insertion order on output.
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const auto& check : checks_)
    checks.push_back(check.toJson());
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kApplicationBundle] = applicationBundle_;
  json[kChecks] = std::move(checks);
  // configuration is written only when it has at least one entry, matching its optional read in
  // fromJson.
  if (!configuration_.empty())
    json[kConfiguration] = json_members::toJsonObject(configuration_);
  return json;
}

std::ostream& operator<<(std::ostream& out, const DeviceResponse& response) {
  return out << response.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::DeviceResponse>::operator()(
    const zentavo::client::DeviceResponse& response) const noexcept {
  // Hashing covers the bundle, then each check in order through the vector overload, then the map
  // through std::hash<TextMap>.
  return zentavo::client::record_support::hashFields(response.applicationBundle(),
                                                     response.checks(), response.configuration());
}
