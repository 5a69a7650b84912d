/*
 * Implements OS, an operating-system name, version and map of vendor services, as a value with a
 * copy from Changes, a text form, an ordered JSON object, a list of flat key pairs, and a
 * std::hash over all three fields.
 */
#include "zentavo/shared/common/models/os.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

OS::OS(std::string name, std::string version, std::map<std::string, std::string> vendorServices)
    : name_(std::move(name)),
      version_(std::move(version)),
      vendorServices_(std::move(vendorServices)) {}

OS OS::copy(const Changes& changes) const {
  return OS(changes.name.value_or(name_), changes.version.value_or(version_),
            changes.vendorServices.value_or(vendorServices_));
}

std::string OS::toString() const {
  return detail::TextForm("OS")
      .field("name", name_)
      .field("version", version_)
      .field("vendorServices", vendorServices_)
      .str();
}

nlohmann::ordered_json OS::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["name"] = name_;
  json["version"] = version_;
  // The vendorServices key is left out of the JSON when the map is empty, rather than written as
  // an empty object.
  if (!vendorServices_.empty()) {
    nlohmann::ordered_json services = nlohmann::ordered_json::object();
    for (const auto& [key, value] : vendorServices_) {
      services[key] = value;
    }
    json["vendorServices"] = std::move(services);
  }
  return json;
}

std::vector<std::pair<std::string, std::string>> OS::toPair() const {
  // A service missing from the map reads as the text "false"; a present one gives its stored text,
  // e.g. a map holding only GOOGLE_SERVICES as "true" yields os_googleservicesavailability "true"
  // and os_huaweiserviceavailability "false".
  const auto service = [this](std::string_view key) {
    const auto found = vendorServices_.find(std::string(key));
    return found == vendorServices_.end() ? std::string("false") : found->second;
  };
  return {
      {"os_name", name_},
      {"os_version", version_},
      {"os_googleservicesavailability", service(GOOGLE_SERVICES)},
      {"os_huaweiserviceavailability", service(HUAWEI_SERVICES)},
  };
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::OS>::operator()(const zentavo::core::OS& os) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(os.name())
      .add(os.version())
      .add(os.vendorServices())
      .value();
}
