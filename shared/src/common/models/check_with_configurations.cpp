/*
 * Implements CheckWithConfigurations, which pairs a check type with two text maps: the check's own
 * configurations and the app's. It offers copying with per-field overrides, a text form, and a
 * std::hash over all three fields.
 */
#include "zentavo/shared/common/models/check_with_configurations.hpp"

#include <utility>

#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

CheckWithConfigurations::CheckWithConfigurations(CheckType checkType, TextMap configurations,
                                                 TextMap appConfigurations)
    : checkType_(checkType),
      configurations_(std::move(configurations)),
      appConfigurations_(std::move(appConfigurations)) {}

// Each unset member of `changes` keeps its current value. A set map replaces the whole map rather
// than merging entries into it.
CheckWithConfigurations CheckWithConfigurations::copy(const Changes& changes) const {
  return CheckWithConfigurations(changes.checkType.value_or(checkType_),
                                 changes.configurations.value_or(configurations_),
                                 changes.appConfigurations.value_or(appConfigurations_));
}

std::string CheckWithConfigurations::toString() const {
  return detail::TextForm("CheckWithConfigurations")
      .field("checkType", checkType_)
      .field("configurations", configurations_)
      .field("appConfigurations", appConfigurations_)
      .str();
}

}  // namespace zentavo::core

// Both maps are hashed as wholes after the type, in declaration order.
std::size_t std::hash<zentavo::core::CheckWithConfigurations>::operator()(
    const zentavo::core::CheckWithConfigurations& check) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(check.checkType())
      .add(check.configurations())
      .add(check.appConfigurations())
      .value();
}
