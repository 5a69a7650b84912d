/*
 * Implements the ApplicationInfo value type, which holds a package name, a version and two 64-bit
 * times. It offers copying with per-field overrides, a text form, and a std::hash that combines
 * all four fields in declaration order.
 */
#include "zentavo/shared/common/models/application_info.hpp"

#include <utility>

#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

ApplicationInfo::ApplicationInfo(std::string packageName, std::string version,
                                 std::int64_t firstInstall, std::int64_t lastUpdate)
    : packageName_(std::move(packageName)),
      version_(std::move(version)),
      firstInstall_(firstInstall),
      lastUpdate_(lastUpdate) {}

// Unset optionals in `changes` keep the current field, so only the given fields differ in the
// result.
ApplicationInfo ApplicationInfo::copy(const Changes& changes) const {
  return ApplicationInfo(
      changes.packageName.value_or(packageName_), changes.version.value_or(version_),
      changes.firstInstall.value_or(firstInstall_), changes.lastUpdate.value_or(lastUpdate_));
}

std::string ApplicationInfo::toString() const {
  return detail::TextForm("ApplicationInfo")
      .field("packageName", packageName_)
      .field("version", version_)
      .field("firstInstall", firstInstall_)
      .field("lastUpdate", lastUpdate_)
      .str();
}

}  // namespace zentavo::core

// A field added to the class must be added here as well, or values that differ only in that field
// hash alike.
std::size_t std::hash<zentavo::core::ApplicationInfo>::operator()(
    const zentavo::core::ApplicationInfo& info) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(info.packageName())
      .add(info.version())
      .add(info.firstInstall())
      .add(info.lastUpdate())
      .value();
}
