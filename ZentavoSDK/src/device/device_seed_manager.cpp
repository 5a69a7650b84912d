#include "device/device_seed_manager.hpp"

#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "zentavo/base/utf8.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::sdk {
namespace {

constexpr std::string_view kSdkIdentifier = "com.tandrel.ZentavoSDK";
constexpr std::string_view kKeyIdentifier = "device-seed";

// A stored seed is used unless it is empty or not well-formed UTF-8; any other text is kept, even
// when it is not a UUID.
bool isUsableSeed(std::string_view stored) {
  return !stored.empty() && isWellFormedUtf8(stored);
}

// A seed that could not be stored is sent empty, and the next start makes another: the log says
// which file could not be written and why.
void logNotStored(platform::KeychainStatus status, const platform::Keychain& keychain) {
  const std::string detail = keychain.failureDetail();
  core::Log::error("The device seed cannot be stored: " + std::string(platform::toString(status)) +
                   (detail.empty() ? "" : " (" + detail + ")") + "; it is sent empty");
}

}  // namespace

std::optional<std::string> randomUuidString() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::nullopt;
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += '-';
    }
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

DeviceSeedManager::DeviceSeedManager()
    : DeviceSeedManager(platform::currentPlatform().keychain()) {}

DeviceSeedManager::DeviceSeedManager(std::shared_ptr<platform::Keychain> keychain)
    : deviceSeed_(), sdkIdentifier_(kSdkIdentifier), keyIdentifier_(kKeyIdentifier) {
  using platform::KeychainStatus;
  // The outcome does not matter: whatever is left of the older service is never read.
  (void)keychain->deleteItems(OLDER_SERVICE, std::nullopt);

  // Other processes over the same data folder may read, add and replace the item at the same
  // time. Add never replaces an item, so every process that loses the race to add reads the
  // winner's seed. A stored seed that cannot be used is replaced in one step with its check and
  // its read-back, which no other process runs meanwhile, so that all of them use one new seed.
  // A read that fails for any other reason never leads to a write over the item.
  const auto readStored = [&](std::string& stored) {
    return keychain->copyMatching(sdkIdentifier_, keyIdentifier_, stored);
  };
  const auto adopt = [&] {
    std::string stored;
    if (readStored(stored) == KeychainStatus::success && isUsableSeed(stored))
      deviceSeed_ = std::move(stored);
  };

  std::string stored;
  const KeychainStatus read = readStored(stored);
  if (read == KeychainStatus::success && isUsableSeed(stored)) {
    deviceSeed_ = std::move(stored);
    return;
  }
  const auto seed = randomUuidString();
  if (!seed)
    return;

  if (read != KeychainStatus::success && read != KeychainStatus::damagedItem) {
    // No item, or one that could not be read: add never writes over what is there.
    const KeychainStatus added = keychain->add(sdkIdentifier_, keyIdentifier_, *seed);
    if (added == KeychainStatus::success)
      deviceSeed_ = *seed;
    else if (added == KeychainStatus::duplicateItem)
      adopt();
    else
      logNotStored(added, *keychain);
    return;
  }

  // Empty, not UTF-8, or no item at all in the item's place (a folder, a FIFO, a link, a file
  // far too large): every start would send an empty seed.
  core::Log::warning(
      std::string("The stored device seed cannot be used (") +
      (read == KeychainStatus::success ? "empty or not UTF-8" : "not a readable item") +
      "); a new one replaces it");
  const KeychainStatus exclusive = keychain->runExclusively([&] {
    std::string current;
    const KeychainStatus again = readStored(current);
    if (again == KeychainStatus::success && isUsableSeed(current)) {
      deviceSeed_ = std::move(current);  // another process replaced it first
      return;
    }
    KeychainStatus written = KeychainStatus::ioFailure;
    if (again == KeychainStatus::success) {
      written = keychain->update(sdkIdentifier_, keyIdentifier_, *seed);
    } else if (again == KeychainStatus::damagedItem) {
      // A file cannot be moved over a folder: what is there goes first.
      const KeychainStatus deleted = keychain->deleteItems(sdkIdentifier_, keyIdentifier_);
      if (deleted == KeychainStatus::success || deleted == KeychainStatus::itemNotFound)
        written = KeychainStatus::itemNotFound;
    } else if (again == KeychainStatus::itemNotFound) {
      written = KeychainStatus::itemNotFound;
    }
    if (written == KeychainStatus::itemNotFound)  // removed meanwhile, or just now
      written = keychain->add(sdkIdentifier_, keyIdentifier_, *seed);
    // What is stored now is the seed, whoever wrote it.
    adopt();
    if (deviceSeed_.empty() && written != KeychainStatus::success &&
        written != KeychainStatus::duplicateItem)
      logNotStored(written, *keychain);
  });
  if (exclusive != KeychainStatus::success)
    core::Log::warning(std::string("The device seed was replaced without the key store's lock: ") +
                       std::string(platform::toString(exclusive)));
}

}  // namespace zentavo::sdk
