#pragma once
// AppInfo: the host application's identity (bundle identifier, version, build) and its
// first-install and last-update times, which it keeps in the user defaults ("FirstInstallKey",
// "LastUpdateKey"). Each value is computed on its first use and then fixed for the life of the
// object; shared() is the process's one instance, so a second initialize gets the same values
// and touches the user defaults no more.
//
// Every member may be called from any thread; the one-time computations are each done once
// (std::call_once), a caller that arrives meanwhile waits for them. The user-defaults calls are
// made synchronously on the calling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/user_defaults.hpp"

namespace zentavo::sdk {

class AppInfo {
 public:
  static constexpr std::string_view FIRST_INSTALL_KEY = "FirstInstallKey";
  static constexpr std::string_view LAST_UPDATE_KEY = "LastUpdateKey";

  // The version and build of the application and when they were first seen. Two records are
  // equal when their version and build are; the timestamp takes no part.
  struct LastUpdate {
    std::int64_t timestamp;  // milliseconds since 1970
    std::string version;
    std::string build;

    bool operator==(const LastUpdate& other) const {
      return version == other.version && build == other.build;
    }

    // The stored form: the UTF-8 bytes of the compact JSON object {"timestamp": <integer>,
    // "version": <text>, "build": <text>}; nothing when a text is not well-formed UTF-8.
    std::optional<platform::UserDefaults::Data> encode() const;
    // The record of a stored form; nothing unless it is a JSON object with all three members of
    // those types (other members are ignored, the order does not matter).
    static std::optional<LastUpdate> decode(const platform::UserDefaults::Data& data);
  };

  // Milliseconds since 1970 by the wall clock.
  using WallClock = std::function<std::int64_t()>;

  AppInfo(std::shared_ptr<const platform::Bundle> bundle,
          std::shared_ptr<platform::UserDefaults> userDefaults, WallClock wallClock = {});
  AppInfo(const AppInfo&) = delete;
  AppInfo& operator=(const AppInfo&) = delete;

  // The process's instance, over the main bundle and the standard user defaults of the platform
  // in force at its first use.
  static AppInfo& shared();

  // The wall-clock time of the first use, in milliseconds since 1970, rounded to the nearest
  // whole number (halves away from zero).
  std::int64_t currentTimestamp();
  // The bundle's identifier, short version and version texts; the empty text when missing.
  const std::string& packageName();
  const std::string& version();
  const std::string& build();
  // The stored first-install time; when none is stored (or 0), currentTimestamp, which is then
  // stored under "FirstInstallKey".
  std::int64_t firstInstall();
  // The stored record's timestamp when it has the running version and build; otherwise
  // currentTimestamp, and the running record is stored under "LastUpdateKey".
  std::int64_t lastUpdate();

 private:
  template <typename T>
  struct Once {
    std::once_flag flag;
    T value{};
  };

  std::string bundleText(std::string_view key) const;
  // Stores value under key in the user defaults; a failure is logged at ERROR with where and why.
  void store(std::string_view key, platform::UserDefaults::Value value);
  std::int64_t computeFirstInstall();
  std::int64_t computeLastUpdate();

  const std::shared_ptr<const platform::Bundle> bundle_;
  const std::shared_ptr<platform::UserDefaults> userDefaults_;
  const WallClock wallClock_;

  Once<std::int64_t> currentTimestamp_;
  Once<std::string> packageName_;
  Once<std::string> version_;
  Once<std::string> build_;
  Once<std::int64_t> firstInstall_;
  Once<std::int64_t> lastUpdate_;
};

// The wall clock in milliseconds since 1970, rounded to the nearest whole number with halves
// away from zero.
std::int64_t wallClockMillis();

}  // namespace zentavo::sdk
