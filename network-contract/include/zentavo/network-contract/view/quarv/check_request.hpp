#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zentavo/network-contract/view/quarv/check_result.hpp"

namespace zentavo::client {

class JsonValue;

// The body of the check call: the results of one pass. An immutable value.
class CheckRequest {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.CheckRequest";

  // Fields that copy() replaces; an unset member keeps the field.
  struct Changes {
    std::optional<std::vector<CheckResult>> checks{};
  };

  explicit CheckRequest(std::vector<CheckResult> checks);

  const std::vector<CheckResult>& checks() const noexcept { return checks_; }

  CheckRequest copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "checks" (required list). Throws JsonDecodingError.
  static CheckRequest fromJson(const JsonValue& json);
  // Writes "checks", always.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const CheckRequest&, const CheckRequest&) = default;

 private:
  std::vector<CheckResult> checks_;
};

std::ostream& operator<<(std::ostream& out, const CheckRequest& request);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::CheckRequest> {
  std::size_t operator()(const zentavo::client::CheckRequest& request) const noexcept;
};
