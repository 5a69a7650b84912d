#pragma once
// IdentifiersRepository: the host's user identifier, kept in memory for the headers of later
// requests. Implementations may be called from any thread at any time; a reader sees the old or
// the new identifier whole.

#include <string>

#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {

class IdentifiersRepository {
 public:
  virtual ~IdentifiersRepository() = default;

  // Replaces the user identifier; any text, the empty one included, is stored.
  virtual void setUserId(std::string id) = 0;
  // A new Identifiers holding the current user identifier.
  virtual Identifiers getIdentifiers() = 0;
};

}  // namespace zentavo::core
