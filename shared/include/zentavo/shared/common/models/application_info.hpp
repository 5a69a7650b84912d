/*
 * Holds the host application's package name, version and install and update times as a read-only
 * value; copy() builds altered copies, and the std::hash specialization lets it key unordered
 * containers.
 */
#pragma once
// ApplicationInfo: the host application. An immutable value: safe to read and copy from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zentavo::core {

class ApplicationInfo {
 public:
  // Fields that copy() may replace; each starts as std::nullopt, which asks for no change to that
  // field.
  struct Changes {
    std::optional<std::string> packageName = std::nullopt;
    std::optional<std::string> version = std::nullopt;
    std::optional<std::int64_t> firstInstall = std::nullopt;
    std::optional<std::int64_t> lastUpdate = std::nullopt;
  };

  ApplicationInfo(std::string packageName, std::string version, std::int64_t firstInstall,
                  std::int64_t lastUpdate);

  // The bundle identifier.
  const std::string& packageName() const { return packageName_; }
  const std::string& version() const { return version_; }
  // Milliseconds since 1970.
  std::int64_t firstInstall() const { return firstInstall_; }
  // Milliseconds since 1970.
  std::int64_t lastUpdate() const { return lastUpdate_; }

  ApplicationInfo copy(const Changes& changes) const;
  std::string toString() const;

  // Defaulted, so two values are equal only when all four fields match exactly.
  bool operator==(const ApplicationInfo&) const = default;

 private:
  std::string packageName_;
  std::string version_;
  std::int64_t firstInstall_;
  std::int64_t lastUpdate_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::ApplicationInfo> {
  // Values that operator== finds equal must hash alike, as unordered containers require.
  std::size_t operator()(const zentavo::core::ApplicationInfo& info) const noexcept;
};
