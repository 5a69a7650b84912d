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

// The token endpoint's answer. Only `accessToken` is used; the other fields are read and kept.
// An immutable value.
class TokenInfo {
 public:
  static constexpr std::string_view serialName = "com.tandrel.backend.client.TokenInfo";

  // Fields that copy() replaces; an unset member keeps the field. For a nullable field, a set
  // member holding an empty optional makes the field absent.
  struct Changes {
    std::optional<std::string> accessToken{};
    std::optional<std::int32_t> expiresIn{};
    std::optional<std::optional<std::string>> refreshToken{};
    std::optional<std::string> tokenType{};
  };

  TokenInfo(std::string accessToken, std::int32_t expiresIn,
            std::optional<std::string> refreshToken, std::string tokenType);

  const std::string& accessToken() const noexcept { return accessToken_; }
  std::int32_t expiresIn() const noexcept { return expiresIn_; }
  const std::optional<std::string>& refreshToken() const noexcept { return refreshToken_; }
  const std::string& tokenType() const noexcept { return tokenType_; }

  TokenInfo copy(const Changes& changes) const;
  // "TokenInfo(accessToken=***, expiresIn=<n>, refreshToken=***, tokenType=<type>)": the two
  // tokens are masked (an absent refresh token prints as null), so that printing a TokenInfo
  // never reveals a credential.
  std::string toString() const;

  // Reads "access_token", "expires_in", "token_type" (required) and "refresh_token" (optional,
  // absent by default). Throws JsonDecodingError.
  static TokenInfo fromJson(const JsonValue& json);
  // Writes the members in field order; "refresh_token" only when present.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const TokenInfo&, const TokenInfo&) = default;

 private:
  std::string accessToken_;
  std::int32_t expiresIn_;
  std::optional<std::string> refreshToken_;
  std::string tokenType_;
};

std::ostream& operator<<(std::ostream& out, const TokenInfo& token);

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::TokenInfo> {
  std::size_t operator()(const zentavo::client::TokenInfo& token) const noexcept;
};
