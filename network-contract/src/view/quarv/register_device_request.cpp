/*
 * Implements the registration body as one ordered list of KeyValue device parameters, serialized
 * under "device_params" as an array of each pair's JSON object. The list order is kept by
 * fromJson, toJson, the text form and the hash. An empty list is still written as an empty array.
 */
#include "view/quarv/register_device_request.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kDeviceParams = "device_params";
}  // namespace

RegisterDeviceRequest::RegisterDeviceRequest(std::vector<KeyValue> deviceParams)
    : deviceParams_(std::move(deviceParams)) {}

RegisterDeviceRequest RegisterDeviceRequest::copy(const Changes& changes) const {
  // A set Changes member holding an empty vector replaces the list with no parameters, while an
  // unset member keeps the list.
  return RegisterDeviceRequest(changes.deviceParams.value_or(deviceParams_));
}

std::string RegisterDeviceRequest::toString() const {
  return record_support::TextForm("RegisterDeviceRequest")
      .field("deviceParams", deviceParams_)
      .str();
}

RegisterDeviceRequest RegisterDeviceRequest::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return RegisterDeviceRequest(members.list<KeyValue>(kDeviceParams));
}

nlohmann::ordered_json RegisterDeviceRequest::toJson() const {
  // Each pair writes its own "k"/"v" object, including a null "v", so parameters without a value
  // survive a round trip.
  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  for (const auto& param : deviceParams_)
    params.push_back(param.toJson());
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kDeviceParams] = std::move(params);
  return json;
}

std::ostream& operator<<(std::ostream& out, const RegisterDeviceRequest& request) {
  return out << request.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::RegisterDeviceRequest>::operator()(
    const zentavo::client::RegisterDeviceRequest& request) const noexcept {
  // The vector hash starts from the parameter count and folds in each KeyValue hash in order, so
  // reordering the parameters changes the result.
  return zentavo::client::record_support::hashFields(request.deviceParams());
}
