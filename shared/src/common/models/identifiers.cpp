/*
 * Implements Identifiers, a value holding one user id, with an empty form, a copy that swaps in
 * the id only when Changes sets one, a text form, and a std::hash built from the id.
 */
#include "zentavo/shared/common/models/identifiers.hpp"

#include <utility>

#include "common/util/empty.hpp"
#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

Identifiers::Identifiers(std::string userId) : userId_(std::move(userId)) {}

Identifiers Identifiers::empty() {
  return Identifiers(core::empty<std::string>());
}

bool Identifiers::isEmpty() const {
  // Empty means equal to a value freshly built by empty().
  return *this == empty();
}

Identifiers Identifiers::copy(const Changes& changes) const {
  return Identifiers(changes.userId.value_or(userId_));
}

std::string Identifiers::toString() const {
  return detail::TextForm("Identifiers").field("userId", userId_).str();
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::Identifiers>::operator()(
    const zentavo::core::Identifiers& identifiers) const noexcept {
  return zentavo::core::detail::HashBuilder().add(identifiers.userId()).value();
}
