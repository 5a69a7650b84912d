#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/base/ordered_map.hpp"

#include "zentavo/network-contract/view/quarv/os_version_range.hpp"

namespace zentavo::client {

class JsonValue;

// One check that the back end asks for, an element of the registration answer. `checkType` is
// the name as sent, known or not. An immutable value.
class DeviceCheck {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.DeviceCheck";

  // Fields that copy() replaces; an unset member keeps the field. For a nullable field, a set
  // member holding an empty optional makes the field null.
  struct Changes {
    std::optional<std::string> checkType{};
    std::optional<TextMap> configuration{};
    std::optional<std::optional<OsVersionRange>> osVersion{};
  };

  explicit DeviceCheck(std::string checkType, TextMap configuration = {},
                       std::optional<OsVersionRange> osVersion = std::nullopt);

  const std::string& checkType() const noexcept { return checkType_; }
  const TextMap& configuration() const noexcept { return configuration_; }
  const std::optional<OsVersionRange>& osVersion() const noexcept { return osVersion_; }

  DeviceCheck copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "check_type" (required), "configuration" (optional, empty by default) and
  // "os_version" (optional, null by default). Throws JsonDecodingError.
  static DeviceCheck fromJson(const JsonValue& json);
  // Writes "check_type"; "configuration" unless empty; "os_version" unless null.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const DeviceCheck&, const DeviceCheck&) = default;

 private:
  std::string checkType_;
  TextMap configuration_;
  std::optional<OsVersionRange> osVersion_;
};

std::ostream& operator<<(std::ostream& out, const DeviceCheck& check);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::DeviceCheck> {
  std::size_t operator()(const zentavo::client::DeviceCheck& check) const noexcept;
};
