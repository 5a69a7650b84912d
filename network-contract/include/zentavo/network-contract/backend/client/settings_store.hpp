#pragma once

// SettingsStore: the key-value store where the client keeps its access token across launches
// (key "accessToken"). Provided by whoever builds the client and shared with it.
//
// The operations block until done and report failures by throwing. The client calls them on
// the thread of the request that needs the token, from several threads at once: implementations
// must be thread-safe.

#include <optional>
#include <string>

namespace zentavo::client {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The text stored under `key`, or nothing.
  virtual std::optional<std::string> getString(const std::string& key) = 0;
  // Stores `value` under `key`, replacing what was there.
  virtual void putString(const std::string& key, const std::string& value) = 0;
  // Removes `key`; removing an absent key is no failure.
  virtual void remove(const std::string& key) = 0;
};

}  // namespace zentavo::client
