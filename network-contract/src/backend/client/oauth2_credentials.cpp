/*
 * Gives OAuth2 credentials a printable form that shows the client id, hides the secret and passes
 * the server URL through urlForLog. Full credentials are hashed over all three of their fields.
 */
#include "zentavo/network-contract/backend/client/oauth2_credentials.hpp"

#include "backend/client/http/http_log_format.hpp"

namespace zentavo::client {

std::string OAuth2Credentials::FullCredentials::toString() const {
  return "FullCredentials(clientId=" + clientId +
         ", clientSecret=***, authServerUrl=" + urlForLog(authServerUrl) + ")";
}

std::string OAuth2Credentials::toString() const {
  // Calls toString() on whichever alternative value_ holds.
  return std::visit([](const auto& credentials) { return credentials.toString(); }, value_);
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::OAuth2Credentials::FullCredentials>::operator()(
    const zentavo::client::OAuth2Credentials::FullCredentials& c) const noexcept {
  std::hash<std::string> text;
  std::size_t seed = text(c.clientId);
  // Mixes each further field into the seed in the usual hash_combine way, with the 64-bit
  // golden-ratio constant and two shifts of the seed.
  for (const auto* field : {&c.clientSecret, &c.authServerUrl})
    seed ^= text(*field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
