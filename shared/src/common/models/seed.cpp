/*
 * Implements Seed, a seed's content with two flags for where it was found, as a value with an
 * empty form built from empty<std::string>() and both flags false, a copy that keeps each field
 * Changes leaves unset, a text form, and a std::hash over all three fields.
 */
#include "common/models/seed.hpp"

#include <utility>

#include "common/util/empty.hpp"
#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"

namespace zentavo::core {

Seed::Seed(std::string content, bool isInExternalStorage, bool isInInternalStorage)
    : content_(std::move(content)),
      isInExternalStorage_(isInExternalStorage),
      isInInternalStorage_(isInInternalStorage) {}

Seed Seed::empty() {
  return Seed(core::empty<std::string>(), false, false);
}

bool Seed::isEmpty() const {
  // The defaulted operator== compares every field, so a seed with the same content but either
  // storage flag set is not empty.
  return *this == empty();
}

Seed Seed::copy(const Changes& changes) const {
  return Seed(changes.content.value_or(content_),
              changes.isInExternalStorage.value_or(isInExternalStorage_),
              changes.isInInternalStorage.value_or(isInInternalStorage_));
}

std::string Seed::toString() const {
  return detail::TextForm("Seed")
      .field("content", content_)
      .field("isInExternalStorage", isInExternalStorage_)
      .field("isInInternalStorage", isInInternalStorage_)
      .str();
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::Seed>::operator()(
    const zentavo::core::Seed& seed) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(seed.content())
      .add(seed.isInExternalStorage())
      .add(seed.isInInternalStorage())
      .value();
}
