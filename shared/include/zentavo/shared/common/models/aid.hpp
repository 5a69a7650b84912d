#pragma once
// AID: one advertising identifier. An immutable value: safe to read and copy from any thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/shared/common/models/advertising_id_type.hpp"

namespace zentavo::core {

class AID {
 public:
  struct Changes {
    std::optional<AdvertisingIdType> type = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    std::optional<bool> limitAdTrackingEnabled = std::nullopt;
  };

  AID(AdvertisingIdType type, std::string id, bool limitAdTrackingEnabled);

  AdvertisingIdType type() const { return type_; }
  const std::string& id() const { return id_; }
  bool limitAdTrackingEnabled() const { return limitAdTrackingEnabled_; }

  AID copy(const Changes& changes) const;
  std::string toString() const;
  // JSON object with keys equal to the field names; the type is written as its entry name.
  nlohmann::ordered_json toJson() const;

  bool operator==(const AID&) const = default;

 private:
  AdvertisingIdType type_;
  std::string id_;
  bool limitAdTrackingEnabled_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::AID> {
  std::size_t operator()(const zentavo::core::AID& aid) const noexcept;
};
