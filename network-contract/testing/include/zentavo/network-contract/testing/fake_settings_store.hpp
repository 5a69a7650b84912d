/*
 * Keeps settings in a map behind one mutex, so tests can stand in for a SettingsStore, count how
 * often the code under test reads, writes and removes, and make any of those three operations
 * throw. Each counting operation bumps its counter before it checks its failure flag, so a call
 * that throws is still counted. seed and peek reach the map without counting, which lets a test
 * arrange and inspect state apart from the calls it checks.
 */
#pragma once

// FakeSettingsStore: an in-memory SettingsStore for tests that counts its calls and can be told
// to fail an operation. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "zentavo/network-contract/backend/client/settings_store.hpp"

namespace zentavo::client::fakes {

class FakeSettingsStore final : public SettingsStore {
 public:
  // A snapshot of the three counters. calls() returns it by value under the lock, so a copy a test
  // holds does not change with later calls.
  struct Calls {
    int reads = 0;
    int writes = 0;
    int removals = 0;
    int total() const { return reads + writes + removals; }
  };

  std::optional<std::string> getString(const std::string& key) override {
    std::lock_guard lock(mutex_);
    ++calls_.reads;
    if (failReads_)
      throw std::runtime_error("settings store cannot read " + key);
    auto it = values_.find(key);
    // A missing key yields nullopt, not an empty string, so a test can tell an absent token from a
    // stored empty one.
    return it == values_.end() ? std::nullopt : std::optional(it->second);
  }

  void putString(const std::string& key, const std::string& value) override {
    std::lock_guard lock(mutex_);
    ++calls_.writes;
    if (failWrites_)
      throw std::runtime_error("settings store cannot write " + key);
    values_[key] = value;
  }

  void remove(const std::string& key) override {
    std::lock_guard lock(mutex_);
    ++calls_.removals;
    if (failRemovals_)
      throw std::runtime_error("settings store cannot remove " + key);
    values_.erase(key);
  }

  // Sets a value without counting a call.
  void seed(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
  }
  std::optional<std::string> peek(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional(it->second);
  }
  Calls calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void failReads(bool on) {
    std::lock_guard lock(mutex_);
    failReads_ = on;
  }
  void failWrites(bool on) {
    std::lock_guard lock(mutex_);
    failWrites_ = on;
  }
  void failRemovals(bool on) {
    std::lock_guard lock(mutex_);
    failRemovals_ = on;
  }

 private:
  mutable std::mutex mutex_;  // guards every member below
  std::map<std::string, std::string> values_;
  Calls calls_;
  bool failReads_ = false;
  bool failWrites_ = false;
  bool failRemovals_ = false;
};

}  // namespace zentavo::client::fakes
