#pragma once

// FakeUserDefaults: user defaults in memory. The test can place values of any type, read back
// what was stored, count the changes and make every change fail. Safe to use from any thread.

#include "zentavo/platform/user_defaults.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zentavo::platform::testing {

class FakeUserDefaults final : public UserDefaults {
 public:
  std::optional<Value> object(std::string_view key) const override {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<Value>(it->second);
  }

  std::error_code set(std::string_view key, Value value) override {
    std::lock_guard lock(mutex_);
    if (writeError_) {
      return writeError_;
    }
    ++writes_;
    values_.insert_or_assign(std::string(key), std::move(value));
    return {};
  }

  std::error_code removeObject(std::string_view key) override {
    std::lock_guard lock(mutex_);
    if (writeError_) {
      return writeError_;
    }
    ++writes_;
    if (const auto it = values_.find(key); it != values_.end()) {
      values_.erase(it);
    }
    return {};
  }

  // Test controls.
  // Places a value without counting it as a change.
  void place(std::string key, Value value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  // The number of set() and removeObject() calls that succeeded.
  int writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  // While set, every change fails with this error and changes nothing.
  void setWriteError(std::error_code error) {
    std::lock_guard lock(mutex_);
    writeError_ = error;
  }

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::map<std::string, Value, std::less<>> values_;
  int writes_ = 0;
  std::error_code writeError_;
};

}  // namespace zentavo::platform::testing
