/*
 * Keeps the user identifier behind one mutex, so a setter and readers on different threads never
 * see a half-written string.
 */
#include "data/repository/default_identifiers_repository.hpp"

#include <utility>

namespace zentavo::core {

void DefaultIdentifiersRepository::setUserId(std::string id) {
  std::lock_guard lock(mutex_);
  userId_ = std::move(id);
}

Identifiers DefaultIdentifiersRepository::getIdentifiers() {
  std::lock_guard lock(mutex_);
  return Identifiers(userId_);
}

}  // namespace zentavo::core
