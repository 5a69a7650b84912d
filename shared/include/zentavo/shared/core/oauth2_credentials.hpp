#pragma once
// OAuth2Credentials: the client credentials that the platform hands to the core, either Empty (no
// credentials) or Full(clientId, clientSecret, authTokenUrl). A plain value: copy it freely between
// threads.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "zentavo/network-contract/backend/client/oauth2_credentials.hpp"

namespace zentavo::core {

class OAuth2Credentials {
 public:
  // No credentials. All Empty values are equal: there is one Empty.
  struct Empty {
    std::string toString() const { return "Empty"; }
    bool operator==(const Empty&) const = default;
  };

  class Full {
   public:
    struct Changes {
      std::optional<std::string> clientId = std::nullopt;
      std::optional<std::string> clientSecret = std::nullopt;
      std::optional<std::string> authTokenUrl = std::nullopt;
    };

    Full(std::string clientId, std::string clientSecret, std::string authTokenUrl);

    const std::string& clientId() const { return clientId_; }
    const std::string& clientSecret() const { return clientSecret_; }
    // The OAuth2 token endpoint.
    const std::string& authTokenUrl() const { return authTokenUrl_; }

    Full copy(const Changes& changes) const;
    // Full(clientId=..., clientSecret=****, authTokenUrl=...): the secret is never printed, nor
    // a password in the token URL's user information.
    std::string toString() const;

    bool operator==(const Full&) const = default;

   private:
    std::string clientId_;
    std::string clientSecret_;
    std::string authTokenUrl_;
  };

  OAuth2Credentials(Empty empty) : value_(empty) {}          // NOLINT(google-explicit-constructor)
  OAuth2Credentials(Full full) : value_(std::move(full)) {}  // NOLINT(google-explicit-constructor)

  // Empty when all three texts are empty; otherwise Full of the three texts, unchanged.
  static OAuth2Credentials from(std::string clientId, std::string clientSecret,
                                std::string authTokenUrl);

  bool isEmpty() const { return std::holds_alternative<Empty>(value_); }
  // The Full credentials, or null for Empty.
  const Full* full() const { return std::get_if<Full>(&value_); }
  const std::variant<Empty, Full>& value() const { return value_; }

  std::string toString() const;

  // The back-end client's credentials: Empty for Empty; FullCredentials(clientId, clientSecret,
  // authServerUrl = authTokenUrl) for Full, every text byte for byte.
  client::OAuth2Credentials toRemoteOauth2Credentials() const;

  bool operator==(const OAuth2Credentials&) const = default;

 private:
  std::variant<Empty, Full> value_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::OAuth2Credentials::Full> {
  std::size_t operator()(const zentavo::core::OAuth2Credentials::Full& full) const noexcept;
};

template <>
struct std::hash<zentavo::core::OAuth2Credentials> {
  std::size_t operator()(const zentavo::core::OAuth2Credentials& credentials) const noexcept;
};
