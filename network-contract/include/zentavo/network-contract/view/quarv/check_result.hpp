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

// The wire form of one check's result, an element of the check call's body. The texts are not
// checked here: the core fills them with a check-type name, "OK"/"NOT_OK" and a trigger name.
// An immutable value.
class CheckResult {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.quarv.CheckResult";

  // Fields that copy() replaces; an unset member keeps the field. For a nullable field, a set
  // member holding an empty optional makes the field null.
  struct Changes {
    std::optional<std::string> checkType{};
    std::optional<std::string> status{};
    std::optional<std::int32_t> durationMs{};
    std::optional<std::string> triggeredBy{};
    std::optional<std::optional<std::string>> error{};
  };

  CheckResult(std::string checkType, std::string status, std::int32_t durationMs,
              std::string triggeredBy, std::optional<std::string> error = std::nullopt);

  const std::string& checkType() const noexcept { return checkType_; }
  const std::string& status() const noexcept { return status_; }
  std::int32_t durationMs() const noexcept { return durationMs_; }
  const std::string& triggeredBy() const noexcept { return triggeredBy_; }
  const std::optional<std::string>& error() const noexcept { return error_; }

  CheckResult copy(const Changes& changes) const;
  std::string toString() const;

  // Reads "check_type", "status", "duration_ms", "triggered_by" (required) and "error" (optional,
  // null by default). Throws JsonDecodingError.
  static CheckResult fromJson(const JsonValue& json);
  // Writes the members in field order; "error" only when it is not null (an empty text is
  // written).
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const CheckResult&, const CheckResult&) = default;

 private:
  std::string checkType_;
  std::string status_;
  std::int32_t durationMs_;
  std::string triggeredBy_;
  std::optional<std::string> error_;
};

std::ostream& operator<<(std::ostream& out, const CheckResult& result);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::CheckResult> {
  std::size_t operator()(const zentavo::client::CheckResult& result) const noexcept;
};
