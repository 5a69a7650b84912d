#pragma once
// FakeProxySettings: ProxySettings whose answer the test sets (none by default). Safe to use
// from any thread; every member is guarded by mutex_.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/platform/proxy_settings.hpp"

namespace zentavo::platform::testing {

class FakeProxySettings final : public ProxySettings {
 public:
  FakeProxySettings() = default;
  explicit FakeProxySettings(std::optional<ProxyValue> settings) : settings_(std::move(settings)) {}

  // Settings whose scoped dictionary has `keys`, in that order, each with empty settings.
  static ProxyValue withScopedKeys(std::vector<ProxyValue> keys) {
    ProxyValue::Dictionary scoped;
    for (auto& key : keys)
      scoped.emplace_back(std::move(key), ProxyValue(ProxyValue::Dictionary{}));
    return ProxyValue(ProxyValue::Dictionary{
        {ProxyValue(std::string(SCOPED_KEY)), ProxyValue(std::move(scoped))}});
  }

  void set(std::optional<ProxyValue> settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }

  std::optional<ProxyValue> copySystemProxySettings() const override {
    std::lock_guard lock(mutex_);
    return settings_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<ProxyValue> settings_;  // guarded by mutex_
};

}  // namespace zentavo::platform::testing
