/*
 * Holds OAuth2 client credentials as either Empty or Full (client id, secret, token endpoint) in a
 * variant, and converts them to the network client's form. from() picks the case, copy() derives a
 * changed Full, toString() keeps the secret out of the text, and the std::hash specialisations let
 * credentials serve as keys.
 */
#include "zentavo/shared/core/oauth2_credentials.hpp"

#include <utility>

#include "common/util/hash_builder.hpp"
#include "zentavo/network-contract/backend/client/http/url_for_log.hpp"

namespace zentavo::core {

OAuth2Credentials::Full::Full(std::string clientId, std::string clientSecret,
                              std::string authTokenUrl)
    : clientId_(std::move(clientId)),
      clientSecret_(std::move(clientSecret)),
      authTokenUrl_(std::move(authTokenUrl)) {}

// Each field left unset in `changes` keeps this object's value; for example, changes with only
// clientSecret set give the same id and URL with the new secret.
OAuth2Credentials::Full OAuth2Credentials::Full::copy(const Changes& changes) const {
  return Full(changes.clientId.value_or(clientId_), changes.clientSecret.value_or(clientSecret_),
              changes.authTokenUrl.value_or(authTokenUrl_));
}

std::string OAuth2Credentials::Full::toString() const {
  // The secret is masked and the URL passes through urlForLog, so the text can go to logs.
  return "Full(clientId=" + clientId_ +
         ", clientSecret=****, authTokenUrl=" + client::urlForLog(authTokenUrl_) + ")";
}

OAuth2Credentials OAuth2Credentials::from(std::string clientId, std::string clientSecret,
                                          std::string authTokenUrl) {
  // Only all three fields empty gives Empty; a single filled field still makes Full, so ("id", "",
  // "") is a Full with no secret.
  if (clientId.empty() && clientSecret.empty() && authTokenUrl.empty()) {
    return Empty{};
  }
  return Full(std::move(clientId), std::move(clientSecret), std::move(authTokenUrl));
}

client::OAuth2Credentials OAuth2Credentials::toRemoteOauth2Credentials() const {
  if (const auto* credentials = full()) {
    return client::OAuth2Credentials::FullCredentials{
        credentials->clientId(), credentials->clientSecret(), credentials->authTokenUrl()};
  }
  return client::OAuth2Credentials::Empty{};
}

std::string OAuth2Credentials::toString() const {
  return std::visit([](const auto& value) { return value.toString(); }, value_);
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::OAuth2Credentials::Full>::operator()(
    const zentavo::core::OAuth2Credentials::Full& full) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(full.clientId())
      .add(full.clientSecret())
      .add(full.authTokenUrl())
      .value();
}

std::size_t std::hash<zentavo::core::OAuth2Credentials>::operator()(
    const zentavo::core::OAuth2Credentials& credentials) const noexcept {
  const auto* full = credentials.full();
  // Every Empty hashes to 0; a Full hashes its three fields in order.
  return full == nullptr ? 0 : std::hash<zentavo::core::OAuth2Credentials::Full>{}(*full);
}
