#pragma once
// OS: the device's operating system. An immutable value: safe to read and copy from any thread.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zentavo::core {

class OS {
 public:
  // Keys of vendorServices that the registration reads.
  static constexpr std::string_view GOOGLE_SERVICES = "google_services";
  static constexpr std::string_view HUAWEI_SERVICES = "huawei_services";

  struct Changes {
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> version = std::nullopt;
    std::optional<std::map<std::string, std::string>> vendorServices = std::nullopt;
  };

  OS(std::string name, std::string version, std::map<std::string, std::string> vendorServices = {});

  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  // Availability of vendor services, by service key.
  const std::map<std::string, std::string>& vendorServices() const { return vendorServices_; }

  OS copy(const Changes& changes) const;
  std::string toString() const;
  // JSON object with keys equal to the field names; "vendorServices" is left out when the map is
  // empty (its default).
  nlohmann::ordered_json toJson() const;

  // The four registration pairs of the OS, in this order: ("os_name", name),
  // ("os_version", version), ("os_googleservicesavailability", vendorServices[GOOGLE_SERVICES]),
  // ("os_huaweiserviceavailability", vendorServices[HUAWEI_SERVICES]); a missing service gives
  // "false". The texts are taken unchanged, without escaping.
  std::vector<std::pair<std::string, std::string>> toPair() const;

  bool operator==(const OS&) const = default;

 private:
  std::string name_;
  std::string version_;
  std::map<std::string, std::string> vendorServices_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::OS> {
  std::size_t operator()(const zentavo::core::OS& os) const noexcept;
};
