/*
 * Computes the application's identity and install times lazily, each value behind its own once
 * flag, from the bundle, the user defaults and an injectable wall clock. firstInstall and
 * lastUpdate both take currentTimestamp, so within one object they share a single instant.
 * lastUpdate also pulls version and build to compare against the stored record.
 */
#include "device/app_info.hpp"

#include <chrono>

#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::sdk {

AppInfo::AppInfo(std::shared_ptr<const platform::Bundle> bundle,
                 std::shared_ptr<platform::UserDefaults> userDefaults, WallClock wallClock)
    : bundle_(std::move(bundle)),
      userDefaults_(std::move(userDefaults)),
      wallClock_(wallClock ? std::move(wallClock) : WallClock(wallClockMillis)) {}

AppInfo& AppInfo::shared() {
  // Never destroyed, so that threads still running at exit can use it.
  static AppInfo* instance = [] {
    // The platform is read only at the first call; a platform installed later does not reach the
    // shared instance.
    auto& platform = platform::currentPlatform();
    return new AppInfo(platform.mainBundle(), platform.standardUserDefaults());
  }();
  return *instance;
}

std::int64_t AppInfo::currentTimestamp() {
  std::call_once(currentTimestamp_.flag, [this] { currentTimestamp_.value = wallClock_(); });
  return currentTimestamp_.value;
}

const std::string& AppInfo::packageName() {
  std::call_once(packageName_.flag,
                 [this] { packageName_.value = bundleText(platform::Bundle::kIdentifierKey); });
  return packageName_.value;
}

const std::string& AppInfo::version() {
  std::call_once(version_.flag,
                 [this] { version_.value = bundleText(platform::Bundle::kShortVersionKey); });
  return version_.value;
}

const std::string& AppInfo::build() {
  std::call_once(build_.flag, [this] { build_.value = bundleText(platform::Bundle::kVersionKey); });
  return build_.value;
}

std::int64_t AppInfo::firstInstall() {
  std::call_once(firstInstall_.flag, [this] { firstInstall_.value = computeFirstInstall(); });
  return firstInstall_.value;
}

std::int64_t AppInfo::lastUpdate() {
  std::call_once(lastUpdate_.flag, [this] { lastUpdate_.value = computeLastUpdate(); });
  return lastUpdate_.value;
}

std::string AppInfo::bundleText(std::string_view key) const {
  // A null bundle and a missing key both give the empty text.
  return bundle_ ? bundle_->stringValue(key).value_or("") : "";
}

void AppInfo::store(std::string_view key, platform::UserDefaults::Value value) {
  const std::error_code failure = userDefaults_->set(key, std::move(value));
  if (!failure) {
    return;
  }
  // The location is asked for only after a failure; an empty one leaves out the parenthesised part
  // of the message.
  const std::string where = userDefaults_->location();
  core::Log::error("Cannot store \"" + std::string(key) + "\" in the user defaults" +
                   (where.empty() ? "" : " (" + where + ")") + ": " + failure.message());
}

std::int64_t AppInfo::computeFirstInstall() {
  const std::int64_t stored = userDefaults_->integerValue(FIRST_INSTALL_KEY).value_or(0);
  // Zero counts as not stored, so a stored 0 is replaced by the current time.
  if (stored != 0) {
    return stored;
  }
  const std::int64_t now = currentTimestamp();
  // The value of this process stands either way; a store that fails is said, since the next
  // process will not find it.
  store(FIRST_INSTALL_KEY, now);
  return now;
}

std::int64_t AppInfo::computeLastUpdate() {
  const LastUpdate current{currentTimestamp(), version(), build()};
  std::optional<LastUpdate> stored;
  if (const auto data = userDefaults_->dataValue(LAST_UPDATE_KEY)) {
    stored = LastUpdate::decode(*data);
  }
  // Equality ignores the timestamp, so an unchanged version and build keep the earlier time; a
  // record that fails to decode or differs is overwritten.
  if (stored && *stored == current) {
    return stored->timestamp;
  }
  // When encoding fails, nothing is stored but the current time is still returned, so the next
  // process computes it again.
  if (auto encoded = current.encode()) {
    store(LAST_UPDATE_KEY, std::move(*encoded));
  }
  return current.timestamp;
}

std::int64_t wallClockMillis() {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  // Integer division truncates toward zero: 1,234,567 µs gives whole 1234 and rest 567, so 1235;
  // -1,234,500 gives -1234 and rest -500, so -1235.
  const std::int64_t whole = since1970 / 1000;
  const std::int64_t rest = since1970 % 1000;  // same sign as since1970
  if (rest >= 500) {
    return whole + 1;
  }
  if (rest <= -500) {
    return whole - 1;
  }
  return whole;
}

}  // namespace zentavo::sdk
