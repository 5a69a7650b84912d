#pragma once

// StoppableSettingsStore: the settings store as one start of the SDK uses it. Reads pass through;
// a write or a removal happens only while the start is wanted, as one step with its stop, so that
// a start replaced while its token request was on the way neither stores that token nor removes
// one that the start after it has stored.
//
// Threads: as SettingsStore, from any thread. A write or removal runs under the start's stop gate,
// so a stop waits for one under way.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zentavo/network-contract/backend/client/settings_store.hpp"
#include "zentavo/shared/common/runtime/stop_gate.hpp"

namespace zentavo::core {

class StoppableSettingsStore final : public client::SettingsStore {
 public:
  StoppableSettingsStore(std::shared_ptr<client::SettingsStore> store,
                         std::shared_ptr<StopGate> start)
      : store_(std::move(store)), start_(std::move(start)) {}

  std::optional<std::string> getString(const std::string& key) override {
    return store_->getString(key);
  }
  void putString(const std::string& key, const std::string& value) override {
    start_->runIfWanted([&] { store_->putString(key, value); });
  }
  void remove(const std::string& key) override {
    start_->runIfWanted([&] { store_->remove(key); });
  }

 private:
  std::shared_ptr<client::SettingsStore> store_;
  std::shared_ptr<StopGate> start_;
};

}  // namespace zentavo::core
