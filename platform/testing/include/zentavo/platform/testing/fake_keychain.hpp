#pragma once

// FakeKeychain: generic-password items in memory, with the same statuses as the real keychain.
// The test can make one kind of call answer a chosen status instead (for example an add that is
// refused), can put a damaged item (no item, but something in its place: a folder, say) and can
// look at the items. Safe to use from any thread.

#include "zentavo/platform/keychain.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zentavo::platform::testing {

class FakeKeychain final : public Keychain {
 public:
  enum class Call { add, copyMatching, update, deleteItems, runExclusively };

  KeychainStatus add(std::string_view service, std::string_view account,
                     std::string_view data) override {
    runHook(Call::add);
    std::lock_guard lock(mutex_);
    if (auto forced = forcedStatus(Call::add)) {
      return *forced;
    }
    if (damaged_.contains(Key{service, account})) {
      return KeychainStatus::duplicateItem;
    }
    const auto [it, inserted] = items_.try_emplace(Key{service, account}, data);
    return inserted ? KeychainStatus::success : KeychainStatus::duplicateItem;
  }

  KeychainStatus copyMatching(std::string_view service, std::string_view account,
                              std::string& data) override {
    runHook(Call::copyMatching);
    std::lock_guard lock(mutex_);
    if (auto forced = forcedStatus(Call::copyMatching)) {
      return *forced;
    }
    if (damaged_.contains(Key{service, account})) {
      return KeychainStatus::damagedItem;
    }
    const auto it = items_.find(Key{service, account});
    if (it == items_.end()) {
      return KeychainStatus::itemNotFound;
    }
    data = it->second;
    return KeychainStatus::success;
  }

  KeychainStatus update(std::string_view service, std::string_view account,
                        std::string_view data) override {
    runHook(Call::update);
    std::lock_guard lock(mutex_);
    if (auto forced = forcedStatus(Call::update)) {
      return *forced;
    }
    if (damaged_.contains(Key{service, account})) {
      return KeychainStatus::ioFailure;  // a file cannot be moved over a folder
    }
    const auto it = items_.find(Key{service, account});
    if (it == items_.end()) {
      return KeychainStatus::itemNotFound;
    }
    it->second = std::string(data);
    return KeychainStatus::success;
  }

  KeychainStatus deleteItems(std::string_view service,
                             std::optional<std::string_view> account) override {
    runHook(Call::deleteItems);
    std::lock_guard lock(mutex_);
    if (auto forced = forcedStatus(Call::deleteItems)) {
      return *forced;
    }
    std::size_t erased = 0;
    for (auto it = items_.begin(); it != items_.end();) {
      const bool matches = it->first.first == service && (!account || it->first.second == *account);
      it = matches ? (++erased, items_.erase(it)) : std::next(it);
    }
    for (auto it = damaged_.begin(); it != damaged_.end();) {
      const bool matches = it->first == service && (!account || it->second == *account);
      it = matches ? (++erased, damaged_.erase(it)) : std::next(it);
    }
    return erased > 0 ? KeychainStatus::success : KeychainStatus::itemNotFound;
  }

  // Runs step under a lock of its own; answers a forced status after running it.
  KeychainStatus runExclusively(const std::function<void()>& step) override {
    runHook(Call::runExclusively);
    {
      std::lock_guard exclusive(exclusiveMutex_);
      step();
    }
    std::lock_guard lock(mutex_);
    return forcedStatus(Call::runExclusively).value_or(KeychainStatus::success);
  }

  // Test controls.
  // Makes every call of this kind answer status without touching the items (nothing restores).
  void forceStatus(Call call, std::optional<KeychainStatus> status) {
    std::lock_guard lock(mutex_);
    forced_[call] = status;
  }
  // Runs hook at the start of every call, before the call looks at the items: it stands for
  // another process that uses the same keychain meanwhile (it may call setItem or removeItem).
  void setHook(std::function<void(Call)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  void removeItem(std::string_view service, std::string_view account) {
    std::lock_guard lock(mutex_);
    if (const auto it = items_.find(Key{service, account}); it != items_.end()) {
      items_.erase(it);
    }
  }
  // Puts something that is no item in the place of the item: reads answer damagedItem, adds
  // duplicateItem, updates ioFailure, until it is deleted.
  void setDamagedItem(std::string service, std::string account) {
    std::lock_guard lock(mutex_);
    items_.erase(Key{service, account});
    damaged_.emplace(std::move(service), std::move(account));
  }
  void setItem(std::string service, std::string account, std::string data) {
    std::lock_guard lock(mutex_);
    damaged_.erase(Key{service, account});
    items_[Key{std::move(service), std::move(account)}] = std::move(data);
  }
  std::optional<std::string> item(std::string_view service, std::string_view account) const {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(Key{service, account});
    return it == items_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::size_t itemCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  using Key = std::pair<std::string, std::string>;

  void runHook(Call call) {
    std::function<void(Call)> hook;
    {
      std::lock_guard lock(mutex_);
      hook = hook_;
    }
    if (hook) {
      hook(call);
    }
  }

  std::optional<KeychainStatus> forcedStatus(Call call) const {
    const auto it = forced_.find(call);
    return it == forced_.end() ? std::nullopt : it->second;
  }

  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::map<Key, std::string, std::less<>> items_;
  std::set<Key, std::less<>> damaged_;
  std::map<Call, std::optional<KeychainStatus>> forced_;
  std::function<void(Call)> hook_;
  std::mutex exclusiveMutex_;  // held while a step of runExclusively runs
};

}  // namespace zentavo::platform::testing
