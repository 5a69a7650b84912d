#pragma once
// KeychainSettingsStore: the back-end client's settings store over Keychain generic-password
// items of one service, the key as the item's account and the text's bytes as its data. Every
// call blocks on the keychain and is made on the thread that needs the value (a worker of the
// pool); nothing is handed to another thread. Safe to call from several threads at once: a write
// (add, or update when the item exists) is one step for the other callers of this store.
//
// A value that cannot be read counts as absent: it is removed where it can be, with a WARNING.
// Failures of the keychain to write or remove are thrown as std::runtime_error naming the key and
// the keychain's status; a stored value never appears in an error text or a log line.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zentavo/network-contract/backend/client/settings_store.hpp"
#include "zentavo/platform/keychain.hpp"

namespace zentavo::core {

class KeychainSettingsStore final : public client::SettingsStore {
 public:
  KeychainSettingsStore(std::shared_ptr<platform::Keychain> keychain, std::string service);

  const std::string& service() const { return service_; }

  // Nothing when no value is stored or what is stored cannot be read.
  std::optional<std::string> getString(const std::string& key) override;
  void putString(const std::string& key, const std::string& value) override;
  // Removing an absent key is no failure.
  void remove(const std::string& key) override;

 private:
  const std::shared_ptr<platform::Keychain> keychain_;
  const std::string service_;
  std::mutex writeMutex_;  // makes add-or-update, and a removal, one step for this store's writers
};

}  // namespace zentavo::core
