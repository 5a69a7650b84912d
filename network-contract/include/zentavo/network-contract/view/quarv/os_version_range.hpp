#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zentavo::client {

class JsonValue;

// The OS versions for which a check applies; a null bound is no bound. An immutable value.
class OsVersionRange {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.OsVersionRange";

  // Fields that copy() replaces; an unset member keeps the field. A set member holding an empty
  // optional makes the bound null.
  struct Changes {
    std::optional<std::optional<std::int32_t>> minVersion{};
    std::optional<std::optional<std::int32_t>> maxVersion{};
  };

  OsVersionRange(std::optional<std::int32_t> minVersion, std::optional<std::int32_t> maxVersion);

  const std::optional<std::int32_t>& minVersion() const noexcept { return minVersion_; }
  const std::optional<std::int32_t>& maxVersion() const noexcept { return maxVersion_; }

  OsVersionRange copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "min_version" and "max_version": both required, each a 32-bit integer or null.
  // Throws JsonDecodingError.
  static OsVersionRange fromJson(const JsonValue& json);
  // Writes both members, a null bound as JSON null.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const OsVersionRange&, const OsVersionRange&) = default;

 private:
  std::optional<std::int32_t> minVersion_;
  std::optional<std::int32_t> maxVersion_;
};

std::ostream& operator<<(std::ostream& out, const OsVersionRange& range);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::OsVersionRange> {
  std::size_t operator()(const zentavo::client::OsVersionRange& range) const noexcept;
};
