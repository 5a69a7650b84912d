#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zentavo::client {

class JsonValue;

// The answer to the check call: the verdict's action name and the back end's ticket for it.
// An immutable value.
class CheckResponse {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.CheckResponse";

  // Fields that copy() replaces; an unset member keeps the field.
  struct Changes {
    std::optional<std::string> action{};
    std::optional<std::string> ticket{};
  };

  CheckResponse(std::string action, std::string ticket);

  const std::string& action() const noexcept { return action_; }
  const std::string& ticket() const noexcept { return ticket_; }

  CheckResponse copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "action" and "ticket", both required. Throws JsonDecodingError.
  static CheckResponse fromJson(const JsonValue& json);
  // Writes "action", then "ticket".
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const CheckResponse&, const CheckResponse&) = default;

 private:
  std::string action_;
  std::string ticket_;
};

std::ostream& operator<<(std::ostream& out, const CheckResponse& response);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::CheckResponse> {
  std::size_t operator()(const zentavo::client::CheckResponse& response) const noexcept;
};
