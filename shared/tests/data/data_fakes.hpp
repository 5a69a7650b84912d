/*
 * In-memory fakes for the data layer's interfaces, used by tests that run code on real threads.
 * Each fake keeps its mutable state behind one mutex of its own, and its readers return copies, so
 * a test can inspect recorded calls while pool threads are still calling. Canned answers and
 * failure switches can be changed between calls, and every call sees either the old setting or the
 * new one. MapSettingsStore is the exception: its map and mutex are public, so a test can arrange
 * or inspect stored values directly.
 */
#pragma once

// Fakes under the data layer: the back-end service, the network check, the local data source,
// the system observer, each recording its calls, and a settings store in memory. Thread-safe, so
// that the use cases may run on a real pool.

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/util/network_connection.hpp"
#include "data/db/device_local_data_source.hpp"
#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/backend/client/settings_store.hpp"
#include "zentavo/shared/core/util/system_observer.hpp"

namespace zentavo::core::testing {

// Records every request, then returns whatever answer is currently set; both defaults are
// successes, so a test only sets an answer when it wants a failure or other data.
class FakeApiService : public client::ApiService {
 public:
  struct RegisterCall {
    client::RegistrationParams params;
    client::Metadata metadata;
  };
  struct CheckCall {
    std::vector<client::CheckResult> checks;
    client::Metadata metadata;
  };

  // The call is recorded and the answer copied under one lock, so a concurrent answerRegister
  // takes effect wholly before or wholly after this call.
  Result<client::DeviceResponse, client::Failure> registerDevice(
      const client::RegistrationParams& params, const client::Metadata& metadata) override {
    std::lock_guard lock(mutex_);
    registers_.push_back({params, metadata});
    return registerAnswer_;
  }
  Result<client::CheckResponse, client::Failure> check(
      const std::vector<client::CheckResult>& checks, const client::Metadata& metadata) override {
    std::lock_guard lock(mutex_);
    checks_.push_back({checks, metadata});
    return checkAnswer_;
  }

  void answerRegister(Result<client::DeviceResponse, client::Failure> answer) {
    std::lock_guard lock(mutex_);
    registerAnswer_ = std::move(answer);
  }
  void answerCheck(Result<client::CheckResponse, client::Failure> answer) {
    std::lock_guard lock(mutex_);
    checkAnswer_ = std::move(answer);
  }
  // Returns a copy, so the caller can read it without holding the lock while other threads keep
  // appending.
  std::vector<RegisterCall> registers() const {
    std::lock_guard lock(mutex_);
    return registers_;
  }
  std::vector<CheckCall> checks() const {
    std::lock_guard lock(mutex_);
    return checks_;
  }

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  Result<client::DeviceResponse, client::Failure> registerAnswer_ =
      client::DeviceResponse("assigned-id", {});
  Result<client::CheckResponse, client::Failure> checkAnswer_ =
      client::CheckResponse("SAFE", "ticket-1");
  std::vector<RegisterCall> registers_;
  std::vector<CheckCall> checks_;
};

class FakeNetworkConnection : public NetworkConnection {
 public:
  // Atomic rather than guarded by a mutex, so a test can flip it while pool threads read it.
  bool isConnected() override { return connected.load(); }
  std::atomic<bool> connected = true;
};

// Keeps saved entities in memory; the newest by timestamp is the current identifier.
class FakeLocalDataSource : public DeviceLocalDataSource {
 public:
  // When failSaves_ is set it throws instead of returning an error, so tests reach the caller's
  // exception path; lock_guard releases the mutex during unwinding.
  RepositoryResult<void> saveDeviceID(const DeviceEntity& device) override {
    std::lock_guard lock(mutex_);
    if (failSaves_)
      throw std::runtime_error("disk I/O error");
    saved_.push_back(device);
    return {};
  }
  // An empty list and failReads_ both give DatabaseError. Otherwise the newest entry wins only if
  // its timestamp is strictly greater, so among equal timestamps the earliest saved one is kept:
  // with {a,100}, {b,200}, {c,200} the result is b.
  RepositoryResult<std::string> getDeviceID() override {
    std::lock_guard lock(mutex_);
    if (saved_.empty() || failReads_)
      return Unexpected(exceptions::Failure::DatabaseError());
    const DeviceEntity* newest = &saved_.front();
    for (const auto& entity : saved_) {
      if (entity.timestamp() > newest->timestamp())
        newest = &entity;
    }
    return newest->applicationBundle();
  }
  RepositoryResult<void> clearAll() override {
    std::lock_guard lock(mutex_);
    saved_.clear();
    return {};
  }

  // Adds directly, skipping the failSaves_ check, so a test can seed data while saves are set to
  // fail.
  void store(const std::string& id, std::int64_t timestamp = 1) {
    std::lock_guard lock(mutex_);
    saved_.emplace_back(id, "brand", "model", "seed", timestamp);
  }
  void failSaves(bool on) {
    std::lock_guard lock(mutex_);
    failSaves_ = on;
  }
  void failReads(bool on) {
    std::lock_guard lock(mutex_);
    failReads_ = on;
  }
  std::vector<DeviceEntity> saved() const {
    std::lock_guard lock(mutex_);
    return saved_;
  }

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::vector<DeviceEntity> saved_;
  bool failSaves_ = false;
  bool failReads_ = false;
};

// Returns fixed values except the location, which a test can change; each location read is
// counted.
class FakeSystemObserver : public SystemObserver {
 public:
  std::string getAppVersion() override { return "1.0"; }
  BaseLocation getLocation() override {
    std::lock_guard lock(mutex_);
    ++locationReads_;
    return location_;
  }
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  OSType getOS() override { return OSType::IOS; }

  void setLocation(BaseLocation location) {
    std::lock_guard lock(mutex_);
    location_ = std::move(location);
  }
  int locationReads() const {
    std::lock_guard lock(mutex_);
    return locationReads_;
  }

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  BaseLocation location_ = BaseLocation::empty();
  int locationReads_ = 0;
};

// A settings store in memory; `values` is open to the test.
class MapSettingsStore final : public client::SettingsStore {
 public:
  std::optional<std::string> getString(const std::string& key) override {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    // A missing key gives nullopt; a present key gives a copy of its value.
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
  void putString(const std::string& key, const std::string& value) override {
    std::lock_guard lock(mutex);
    values[key] = value;
  }
  void remove(const std::string& key) override {
    std::lock_guard lock(mutex);
    values.erase(key);
  }
  // Public, so code that touches `values` directly must do so only while no other thread is
  // calling the store.
  std::mutex mutex;
  std::map<std::string, std::string> values;  // guarded by mutex
};

}  // namespace zentavo::core::testing
