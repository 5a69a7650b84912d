/*
 * Implements the TokenInfo value: construction, copy with changes, a masked text form, JSON
 * reading through MemberReader, ordered JSON writing and a hash. fromJson and toJson use the same
 * four member names, so a token written by toJson reads back equal to itself.
 */
#include "backend/client/token_info.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kAccessToken = "access_token";
constexpr std::string_view kExpiresIn = "expires_in";
constexpr std::string_view kRefreshToken = "refresh_token";
constexpr std::string_view kTokenType = "token_type";
constexpr std::string_view kMask = "***";
}  // namespace

TokenInfo::TokenInfo(std::string accessToken, std::int32_t expiresIn,
                     std::optional<std::string> refreshToken, std::string tokenType)
    : accessToken_(std::move(accessToken)),
      expiresIn_(expiresIn),
      refreshToken_(std::move(refreshToken)),
      tokenType_(std::move(tokenType)) {}

// value_or keeps the current field for each unset member. For refreshToken the inner value is
// itself an optional, so a member set to an empty optional clears the token.
TokenInfo TokenInfo::copy(const Changes& changes) const {
  return TokenInfo(
      changes.accessToken.value_or(accessToken_), changes.expiresIn.value_or(expiresIn_),
      changes.refreshToken.value_or(refreshToken_), changes.tokenType.value_or(tokenType_));
}

// Both tokens print as kMask whatever they hold. The refresh token prints "null" only when it is
// absent.
std::string TokenInfo::toString() const {
  return record_support::TextForm("TokenInfo")
      .rawField("accessToken", std::string(kMask))
      .field("expiresIn", expiresIn_)
      .rawField("refreshToken", refreshToken_ ? std::string(kMask) : std::string("null"))
      .field("tokenType", tokenType_)
      .str();
}

TokenInfo TokenInfo::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  // MemberReader throws JsonDecodingError when the value is not an object, or when a required
  // member is missing, null or of the wrong kind. "expires_in" must be an integer that fits in 32
  // bits.
  return TokenInfo(members.text(kAccessToken), members.int32(kExpiresIn),
                   members.optionalText(kRefreshToken), members.text(kTokenType));
}

nlohmann::ordered_json TokenInfo::toJson() const {
  // ordered_json keeps insertion order, so the members come out in the order they are assigned
  // below.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kAccessToken] = accessToken_;
  json[kExpiresIn] = expiresIn_;
  // An absent refresh token is left out rather than written as null.
  if (refreshToken_)
    json[kRefreshToken] = *refreshToken_;
  json[kTokenType] = tokenType_;
  return json;
}

std::ostream& operator<<(std::ostream& out, const TokenInfo& token) {
  return out << token.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::TokenInfo>::operator()(
    const zentavo::client::TokenInfo& token) const noexcept {
  // Hashes the same four fields that the defaulted operator== compares, so equal tokens hash
  // equal.
  return zentavo::client::record_support::hashFields(token.accessToken(), token.expiresIn(),
                                                     token.refreshToken(), token.tokenType());
}
