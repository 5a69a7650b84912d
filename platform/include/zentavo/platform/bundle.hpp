#pragma once

// Bundle: the host application's bundle as the SDK sees it, through its information dictionary
// (bundle identifier, version texts, the URL schemes that the application queries).
//
// mainBundle() is the process's one main bundle, shared by everyone and safe to read from any
// thread. On Linux its dictionary is the JSON object in the file named by ZENTAVO_BUNDLE_INFO, else
// in Info.json beside the executable, read on first use; the host may instead set it in code with
// setMainBundleInfoDictionary(), from any thread, which replaces whatever was read.

#include "zentavo/platform/info_dictionary.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::platform {

class Bundle {
 public:
  static constexpr std::string_view kIdentifierKey = "CFBundleIdentifier";
  static constexpr std::string_view kShortVersionKey = "CFBundleShortVersionString";
  static constexpr std::string_view kVersionKey = "CFBundleVersion";
  static constexpr std::string_view kQueriedUrlSchemesKey = "LSApplicationQueriesSchemes";

  virtual ~Bundle() = default;

  // A copy of the whole information dictionary at the moment of the call.
  virtual InfoDictionary infoDictionary() const = 0;

  std::optional<std::string> stringValue(std::string_view key) const {
    return infoDictionary().stringValue(key);
  }
  std::optional<std::string> bundleIdentifier() const { return stringValue(kIdentifierKey); }
  std::optional<std::string> shortVersion() const { return stringValue(kShortVersionKey); }
  std::optional<std::string> version() const { return stringValue(kVersionKey); }
  // The URL schemes the application declares that it queries; empty when none are declared.
  std::vector<std::string> queriedUrlSchemes() const {
    return infoDictionary().stringList(kQueriedUrlSchemesKey).value_or(std::vector<std::string>{});
  }
};

// The process's main bundle.
std::shared_ptr<Bundle> mainBundle();

// Host hook: sets the main bundle's information dictionary in code.
void setMainBundleInfoDictionary(InfoDictionary info);

// Forgets a dictionary that was set or read, so that the next read loads it again.
void resetMainBundleForTesting();

}  // namespace zentavo::platform
