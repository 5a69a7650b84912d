/*
 * Picks the registration answer's checks that this device runs. checkTypeToOperate keeps only
 * checks that carry an OS-version range and hands them to filterDeviceVersion, which reads the OS
 * version once and tests each check through admits. It then turns each kept check's type name into
 * a CheckType with findCheckType. The answer's order survives every step.
 */
#include "common/util/check_type_to_operate.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/models/check_type.hpp"
#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {
namespace {

// Linear search that compares each CheckType's enum name exactly with the text; no match gives
// nullopt.
std::optional<CheckType> findCheckType(std::string_view name) {
  for (CheckType type : enumEntries<CheckType>()) {
    if (enumName(type) == name)
      return type;
  }
  return std::nullopt;
}

bool admits(const client::DeviceCheck& check, float version) {
  const auto& range = check.osVersion();
  if (!range)
    return version > 0.0F;
  const float minimum = static_cast<float>(range->minVersion().value_or(0));
  // An absent maximum becomes the version itself, so only the lower bound can reject: minimum 10
  // and version 14.0 give 14 > 10 and 14 <= 14, so the check is kept.
  const float maximum = range->maxVersion() ? static_cast<float>(*range->maxVersion()) : version;
  return version > minimum && version <= maximum;
}

}  // namespace

std::vector<CheckWithConfigurations> checkTypeToOperate(const client::DeviceResponse& response,
                                                        const OsVersionSource& osVersion) {
  std::vector<client::DeviceCheck> ranged;
  for (const auto& check : response.checks()) {
    // Because of this pre-filter, the branch of admits for a check without a range never runs from
    // here.
    if (check.osVersion())
      ranged.push_back(check);
  }
  std::vector<CheckWithConfigurations> checks;
  for (const auto& check : filterDeviceVersion(ranged, osVersion)) {
    std::optional<CheckType> type = findCheckType(check.checkType());
    if (!type) {
      Log::warning("Cannot find check with type " + check.checkType());
      type = CheckType::OTHER;
    }
    checks.emplace_back(*type, check.configuration(), response.configuration());
  }
  return checks;
}

std::vector<client::DeviceCheck> filterDeviceVersion(const std::vector<client::DeviceCheck>& checks,
                                                     const OsVersionSource& osVersion) {
  const float version = osVersion();
  std::vector<client::DeviceCheck> kept;
  for (const auto& check : checks) {
    if (admits(check, version))
      kept.push_back(check);
  }
  return kept;
}

}  // namespace zentavo::core
