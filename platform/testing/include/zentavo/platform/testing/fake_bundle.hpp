#pragma once

// FakeBundle: a bundle whose information dictionary the test sets. Safe to read from any thread
// while the test changes it.

#include "zentavo/platform/bundle.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::platform::testing {

class FakeBundle final : public Bundle {
 public:
  FakeBundle() = default;
  explicit FakeBundle(InfoDictionary info) : info_(std::move(info)) {}

  // A bundle with the usual three texts set.
  static std::shared_ptr<FakeBundle> withIdentity(std::string identifier, std::string shortVersion,
                                                  std::string version) {
    InfoDictionary info;
    info.set(std::string(kIdentifierKey), std::move(identifier));
    info.set(std::string(kShortVersionKey), std::move(shortVersion));
    info.set(std::string(kVersionKey), std::move(version));
    return std::make_shared<FakeBundle>(std::move(info));
  }

  InfoDictionary infoDictionary() const override {
    std::lock_guard lock(mutex_);
    return info_;
  }

  void setInfoDictionary(InfoDictionary info) {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
  }

  void set(std::string key, InfoDictionary::Value value) {
    std::lock_guard lock(mutex_);
    info_.set(std::move(key), std::move(value));
  }

 private:
  mutable std::mutex mutex_;
  InfoDictionary info_;  // guarded by mutex_
};

}  // namespace zentavo::platform::testing
