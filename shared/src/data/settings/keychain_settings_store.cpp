#include "data/settings/keychain_settings_store.hpp"

#include "zentavo/shared/common/logging/log.hpp"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace zentavo::core {
namespace {

// The status, and what the key store says of the failure when it says something.
std::string failureText(platform::KeychainStatus status, const std::string& detail = {}) {
  return std::string(platform::toString(status)) + (detail.empty() ? "" : " (" + detail + ")");
}

[[noreturn]] void fail(std::string_view operation, const std::string& key,
                       const std::string& failure) {
  throw std::runtime_error("Keychain " + std::string(operation) + " of \"" + key +
                           "\" failed: " + failure);
}

constexpr int kWriteAttempts = 3;

}  // namespace

KeychainSettingsStore::KeychainSettingsStore(std::shared_ptr<platform::Keychain> keychain,
                                             std::string service)
    : keychain_(std::move(keychain)), service_(std::move(service)) {}

std::optional<std::string> KeychainSettingsStore::getString(const std::string& key) {
  std::string data;
  const auto status = keychain_->copyMatching(service_, key, data);
  if (status == platform::KeychainStatus::success)
    return data;
  if (status == platform::KeychainStatus::itemNotFound)
    return std::nullopt;
  // A value that cannot be read (something else in the item's place, an item too large, a
  // failing disk) would fail every later start the same way: it counts as absent, so that its
  // user makes a new one, and goes (a link is deleted, never followed).
  std::lock_guard lock(writeMutex_);
  const auto removal = keychain_->deleteItems(service_, std::string_view(key));
  const bool removed = removal == platform::KeychainStatus::success ||
                       removal == platform::KeychainStatus::itemNotFound;
  Log::warning("The stored value of \"" + key + "\" cannot be read (" +
               std::string(platform::toString(status)) + "); it counts as absent and " +
               (removed
                    ? "was removed"
                    : "could not be removed: " + failureText(removal, keychain_->failureDetail())));
  return std::nullopt;
}

void KeychainSettingsStore::putString(const std::string& key, const std::string& value) {
  std::lock_guard lock(writeMutex_);
  // Another process over the same keychain may add or remove the item between two calls: an
  // update that finds no item adds it again, and an add that finds one updates it again, a few
  // times before the write counts as failed.
  auto status = platform::KeychainStatus::duplicateItem;
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    status = keychain_->add(service_, key, value);
    if (status != platform::KeychainStatus::duplicateItem)
      break;
    status = keychain_->update(service_, key, value);
    if (status != platform::KeychainStatus::itemNotFound)
      break;
  }
  if (status != platform::KeychainStatus::success) {
    // Which file could not be written, and why: the value is lost to its user (a granted token
    // is then asked for again at the next call).
    const std::string failure = failureText(status, keychain_->failureDetail());
    Log::error("Cannot store \"" + key + "\": " + failure);
    fail("write", key, failure);
  }
}

void KeychainSettingsStore::remove(const std::string& key) {
  std::lock_guard lock(writeMutex_);
  const auto status = keychain_->deleteItems(service_, std::string_view(key));
  if (status != platform::KeychainStatus::success &&
      status != platform::KeychainStatus::itemNotFound) {
    // Which file or folder could not be removed, and why: a stale value would stay in use.
    const std::string failure = failureText(status, keychain_->failureDetail());
    Log::error("Cannot remove \"" + key + "\": " + failure);
    fail("removal", key, failure);
  }
}

}  // namespace zentavo::core
