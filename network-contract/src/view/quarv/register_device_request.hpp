#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "view/quarv/key_value.hpp"

namespace zentavo::client {

class JsonValue;

// The body of the registration call: the device's parameters in order. An immutable value.
class RegisterDeviceRequest {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.RegisterDeviceRequest";

  // Fields that copy() replaces; an unset member keeps the field.
  struct Changes {
    std::optional<std::vector<KeyValue>> deviceParams{};
  };

  explicit RegisterDeviceRequest(std::vector<KeyValue> deviceParams);

  const std::vector<KeyValue>& deviceParams() const noexcept { return deviceParams_; }

  RegisterDeviceRequest copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "device_params" (required list). Throws JsonDecodingError.
  static RegisterDeviceRequest fromJson(const JsonValue& json);
  // Writes "device_params", always.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const RegisterDeviceRequest&, const RegisterDeviceRequest&) = default;

 private:
  std::vector<KeyValue> deviceParams_;
};

std::ostream& operator<<(std::ostream& out, const RegisterDeviceRequest& request);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::RegisterDeviceRequest> {
  std::size_t operator()(const zentavo::client::RegisterDeviceRequest& request) const noexcept;
};
