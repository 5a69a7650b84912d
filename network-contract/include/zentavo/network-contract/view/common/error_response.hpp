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

// The back end's error body, or the one the client makes for a refused answer without a body.
// `errorCode` is any text, listed in ErrorCodes or not. An immutable value.
class ErrorResponse {
 public:
  static constexpr std::string_view serialName = "com.tandrel.view.common.ErrorResponse";

  // Fields that copy() replaces; an unset member keeps the field.
  struct Changes {
    std::optional<std::string> errorCode{};
    std::optional<std::string> description{};
  };

  ErrorResponse(std::string errorCode, std::string description);

  const std::string& errorCode() const noexcept { return errorCode_; }
  const std::string& description() const noexcept { return description_; }

  ErrorResponse copy(const Changes& changes) const;
  // "ErrorResponse(errorCode=<errorCode>, description=<description>)"
  std::string toString() const;

  // Reads "error_code" and "description", both required texts. Throws JsonDecodingError.
  static ErrorResponse fromJson(const JsonValue& json);
  // Writes "error_code", then "description".
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const ErrorResponse&, const ErrorResponse&) = default;

 private:
  std::string errorCode_;
  std::string description_;
};

std::ostream& operator<<(std::ostream& out, const ErrorResponse& response);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::ErrorResponse> {
  std::size_t operator()(const zentavo::client::ErrorResponse& response) const noexcept;
};
