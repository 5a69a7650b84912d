#pragma once

// BoundTokenSettingsStore: the settings store as the back-end client of one configuration sees
// it, so that an access token reaches only the back end it was fetched for. The token stays under
// "accessToken" exactly as the token endpoint sent it; beside it, under "accessTokenBinding", is a
// digest of the configuration that stored it (base URL, token endpoint, client id; never the
// secret) together with the token itself.
//
// A read of the token hands it out only when its binding names this configuration and this very
// token. A token bound otherwise is removed and reads as absent, so that the first request goes
// without a token and fetches one of its own. A token with no binding at all, stored before
// bindings were kept, is bound to the configuration that reads it first and is handed out once the
// binding reads back.
//
// A write puts the binding first and the token after it. Since the binding names the token as
// well, a crash between the two, or another process writing in between, leaves at worst a token
// that its binding does not name, which no configuration reads.
//
// Other keys pass through unchanged. Threads: as SettingsStore, from any thread; every step goes
// to the wrapped store, which decides whether it happens (a replaced start stores nothing).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zentavo/network-contract/backend/client/settings_store.hpp"

namespace zentavo::core {

class BoundTokenSettingsStore final : public client::SettingsStore {
 public:
  static constexpr std::string_view kTokenKey = "accessToken";
  static constexpr std::string_view kBindingKey = "accessTokenBinding";

  // `configuration`: what tells the configuration apart, from configurationOf().
  BoundTokenSettingsStore(std::shared_ptr<client::SettingsStore> store, std::string configuration);

  // The configuration that a token is bound to: the back end's base URL, its token endpoint and
  // the client id, each with its length, so that no two configurations give the same text.
  static std::string configurationOf(std::string_view baseUrl, std::string_view tokenUrl,
                                     std::string_view clientId);

  std::optional<std::string> getString(const std::string& key) override;
  void putString(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;

 private:
  // The binding of `token` to this configuration.
  std::string bindingOf(const std::string& token) const;

  const std::shared_ptr<client::SettingsStore> store_;
  const std::string configuration_;
};

}  // namespace zentavo::core
