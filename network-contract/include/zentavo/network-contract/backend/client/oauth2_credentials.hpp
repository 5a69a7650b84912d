#pragma once

// The client's OAuth2 credentials: none (Empty) or a client id, secret and token endpoint
// (FullCredentials). An immutable value.

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

namespace zentavo::client {

class OAuth2Credentials {
 public:
  // No credentials: the calls carry no bearer token. Every Empty equals every other.
  struct Empty {
    std::string toString() const { return "Empty"; }
    friend bool operator==(const Empty&, const Empty&) = default;
  };

  struct FullCredentials {
    std::string clientId;
    std::string clientSecret;
    // The token endpoint, posted to as it is.
    std::string authServerUrl;

    // "FullCredentials(clientId=..., clientSecret=***, authServerUrl=...)": the secret is masked,
    // and so is a password in the URL's user information.
    std::string toString() const;
    friend bool operator==(const FullCredentials&, const FullCredentials&) = default;
  };

  OAuth2Credentials() = default;                                        // Empty
  OAuth2Credentials(Empty empty) : value_(empty) {}                     // NOLINT
  OAuth2Credentials(FullCredentials full) : value_(std::move(full)) {}  // NOLINT

  bool isEmpty() const noexcept { return value_.index() == 0; }
  // The full credentials, or nullptr for Empty.
  const FullCredentials* full() const noexcept { return std::get_if<FullCredentials>(&value_); }
  std::string toString() const;

  friend bool operator==(const OAuth2Credentials&, const OAuth2Credentials&) = default;

 private:
  std::variant<Empty, FullCredentials> value_;
};

}  // namespace zentavo::client

template <>
struct std::hash<zentavo::client::OAuth2Credentials::FullCredentials> {
  std::size_t operator()(
      const zentavo::client::OAuth2Credentials::FullCredentials& c) const noexcept;
};
