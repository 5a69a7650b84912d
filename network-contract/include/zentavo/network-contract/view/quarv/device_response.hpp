#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/base/ordered_map.hpp"

#include "zentavo/network-contract/view/quarv/device_check.hpp"

namespace zentavo::client {

class JsonValue;

// The answer to the registration call: the device identifier the back end assigned, the checks
// it asks for and the application configuration. An immutable value.
class DeviceResponse {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.DeviceResponse";

  // Fields that copy() replaces; an unset member keeps the field.
  struct Changes {
    std::optional<std::string> applicationBundle{};
    std::optional<std::vector<DeviceCheck>> checks{};
    std::optional<TextMap> configuration{};
  };

  DeviceResponse(std::string applicationBundle, std::vector<DeviceCheck> checks,
                 TextMap configuration = {});

  const std::string& applicationBundle() const noexcept { return applicationBundle_; }
  const std::vector<DeviceCheck>& checks() const noexcept { return checks_; }
  const TextMap& configuration() const noexcept { return configuration_; }

  DeviceResponse copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "application_bundle" and "checks" (required) and "configuration" (optional, empty by
  // default). Throws JsonDecodingError.
  static DeviceResponse fromJson(const JsonValue& json);
  // Writes "application_bundle", "checks", and "configuration" unless empty.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const DeviceResponse&, const DeviceResponse&) = default;

 private:
  std::string applicationBundle_;
  std::vector<DeviceCheck> checks_;
  TextMap configuration_;
};

std::ostream& operator<<(std::ostream& out, const DeviceResponse& response);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::DeviceResponse> {
  std::size_t operator()(const zentavo::client::DeviceResponse& response) const noexcept;
};
